#include "generate/generation_run.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <system_error>

#include "core/engine_state.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "generate/archive_extractor.h"
#include "generate/diz_cache.h"
#include "generate/file_copy.h"
#include "generate/generation_context.h"
#include "generate/generation_loop.h"
#include "generate/output_paths.h"
#include "generate/template_compiler.h"
#include "generate/work_folders.h"
#include "host/ag_script.h"
#include "model/diz.h"
#include "support/common_utils.h"
#include "support/dialogs.h"
#include "support/diz_status.h"
#include "support/paths.h"
#include "template/diz_controls.h"
#include "template/diz_filter.h"
#include "template/diz_language.h"
#include "vbscript/lib/fso_paths.h"

namespace vareru {

namespace fs = std::filesystem;

namespace {

constexpr int kExclamation = 48;

// ---- sources and their stamps ----

std::optional<time_t> modifiedTime(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

Variant localDate(time_t t) { return Variant(Date{vbs::fso::localSerial(t)}); }

Variant sizeValue(uintmax_t size) {
  if (size <= 0x7FFFFFFF) return Variant(static_cast<int32_t>(size));
  return Variant(static_cast<double>(size));
}

// ---- status steps ----

// One step of the run in the status window: its caption, and "Please wait..." for the short
// steps. The window closes when the step ends, however it ends.
class StatusStep {
 public:
  StatusStep(const DIZ& project, std::string_view step, bool longStep = false) {
    const std::string caption = lengthPrefixed(engine().ProductName + std::string(step));
    if (longStep) {
      sharedStatus().ShowStatus3(project.lhWnd, caption);
    } else {
      sharedStatus().ShowStatus2(project.lhWnd, caption);
      sharedStatus().DispStatus("Please wait...");
    }
  }
  ~StatusStep() { sharedStatus().CloseStatus(); }
  StatusStep(const StatusStep&) = delete;
  StatusStep& operator=(const StatusStep&) = delete;
};

// Whatever way a run ends, its script host is reset and released and no status window stays
// open: a host left behind would hold this project's objects into the next run of another.
// What the run wrote reaches the disk before the run reports back.
class RunEnd {
 public:
  explicit RunEnd(const DIZ& project) : project_(project) {}
  ~RunEnd() {
    for (const std::string& folder : {project_.Destination(), ApplicationRoot(project_), TemplateWorkFolder()})
      if (!folder.empty()) flushFileSystem(diskPath(folder));
    sharedStatus().CloseStatus();
    if (Ref<AGScript> host = sharedScriptHost()) {
      try {
        host->Reset();
      } catch (...) {
      }
      setSharedScriptHost(nullptr);
    }
  }
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

 private:
  const DIZ& project_;
};

// The package the Template setting names. A relative name that is not found as it stands is
// one of the packages installed beside the library (<library folder>/templates), as the
// default "vareru.zip" is.
std::string templatePackage(const DIZ& project) {
  std::string path(text::trimSpaces(project.Template()));
  // A package folder may be written with a trailing separator; its name is the last part.
  while (path.size() > 1 && isPathSeparator(path.back())) path.pop_back();
  if (path.empty() || isPathSeparator(path.front()) || (path.size() >= 2 && path[1] == ':')) return path;
  if (isExistingFile(path) || isExistingFolder(path)) return path;
  const std::string installed = joinPath(joinPath(paths::libraryDirectory().string(), "templates"), path);
  return isExistingFile(installed) || isExistingFolder(installed) ? installed : path;
}

// The default language file, for a package without its own: a relative name is a file of the
// package, else one installed beside the library.
std::string defaultLanguageFile(const DIZ& project) {
  std::string path(text::trimSpaces(project.defaultLanguage));
  if (path.empty() || isPathSeparator(path.front()) || (path.size() >= 2 && path[1] == ':')) return path;
  for (const std::string& folder : {ScriptFolder(), paths::libraryDirectory().string()}) {
    if (isExistingFile(joinPath(folder, path))) return joinPath(folder, path);
  }
  return path;
}

std::string aborted(const std::string& text) { return engine().ProductName + ": " + text + " Generation aborted!"; }

// The path of an extension's package: <library folder>/extensions/<Template>.
std::string extensionPackage(const DIZExtension& x) {
  return joinPath(joinPath(paths::libraryDirectory().string(), "extensions"), x.Template());
}

// Unpacks a package (a zip archive, or a development folder copied as it is) into folder. The
// package is unpacked beside the folder and swapped in whole, so the work folder holds exactly
// the package (no files of an older version linger), and a package that fails to unpack
// leaves the previous files in place.
void unpack(const std::string& package, const std::string& folder) {
  const fs::path target = diskPath(folder);
  fs::path fresh = target, old = target;
  fresh += ".new";
  old += ".old";
  std::error_code ec;
  fs::remove_all(fresh, ec);
  fs::remove_all(old, ec);
  try {
    if (isExistingFolder(package)) {
      try {
        copyFolderAtomically(diskPath(package), fresh);
      } catch (const std::exception& e) {
        throw ArchiveError("Cannot copy the package folder \"" + package + "\": " + e.what());
      }
    } else {
      ArchiveExtractor().extract(diskPath(package), fresh);
    }
  } catch (...) {
    fs::remove_all(fresh, ec);
    throw;
  }
  const bool had = fs::exists(target, ec);
  if (had) fs::rename(target, old, ec);
  if (!ec) fs::rename(fresh, target, ec);
  if (ec) {
    if (had && !fs::exists(target)) fs::rename(old, target, ec);
    fs::remove_all(fresh, ec);
    throw ArchiveError("Cannot put the unpacked package in place at \"" + folder + "\": " + ec.message());
  }
  fs::remove_all(old, ec);
}

// A fingerprint of the project's and database's settings. Session conditions are evaluated
// while compiling, so a compiled script is only as current as the settings it was compiled
// with; a change of any setting discards the compiled scripts like a change of the package.
std::string settingsFingerprint(DIZ& project) {
  std::string all;
  auto add = [&](const AGProperties& bag) {
    for (int32_t i = 1, n = bag.Count(); i <= n; ++i) {
      const AGProperty* p = bag.propertyAt(i);
      all += p->Name();
      all += '=';
      try {
        all += toString(p->Value());
      } catch (const AutoError&) {
      }
      all += '\n';
    }
  };
  add(project.bag());
  if (DIZDatabase* db = project.currentDatabase()) add(db->bag());
  return std::to_string(std::hash<std::string>{}(all));
}

int16_t checkSettings(DIZCache& cache, const std::string& fingerprint) {
  return cache.CheckCache(Variant("project"), Variant("settings"), Variant(""), Variant(fingerprint));
}

void cacheSource(DIZCache& cache, const std::string& group, const std::string& key, const std::string& path) {
  if (std::optional<SourceStamp> s = StampOf(path)) cache.AddCache(Variant(group), Variant(key), s->modified, s->size);
}

// The user code as a source: an empty path means the default user code, which counts as one
// unchanging source of size 0.
int16_t checkUserCode(DIZCache& cache, const std::string& path) {
  if (text::trimSpaces(path).empty()) {
    return cache.CheckCache(Variant("usercode"), Variant("usercode"), Variant(Date{0.0}), Variant(int32_t{0}));
  }
  return CheckSourceFile(cache, "usercode", "usercode", path);
}

void cacheUserCode(DIZCache& cache, const std::string& path) {
  if (text::trimSpaces(path).empty()) {
    cache.AddCache(Variant("usercode"), Variant("usercode"), Variant(Date{0.0}), Variant(int32_t{0}));
  } else {
    cacheSource(cache, "usercode", "usercode", path);
  }
}

// ---- checking compiled scripts ----

[[noreturn]] void missing(const std::string& what) {
  engine().ProjErr = "Missing \"" + what + "\" in template folder \"" + ScriptFolder() + "\". Generation aborted.";
  RaiseProjErr();
}

// Whether the file (to the second) is newer than the compiled script's cached time.
bool newerThan(const std::string& file, const std::string& cached) {
  std::optional<time_t> t = modifiedTime(diskPath(file));
  return t && FormatTimestamp(localDate(*t)) > cached;
}

// Whether one template file or one of the files it includes is newer than the script; a file
// that is missing ends the run.
bool templateChanged(const std::string& base, const std::string& item, const std::string& cached) {
  const std::string f = WithTrailingSlash(base) + std::string(text::trimSpaces(item));
  if (!isExistingFile(f)) missing(item);
  if (newerThan(f, cached)) return true;
  std::optional<std::string> body = readTextFile(f);
  if (!body) return false;
  const std::string includes = ListIncludes(*body);
  if (includes.empty()) return false;
  for (const std::string& name : text::split(includes, ",")) {
    const std::string g = WithTrailingSlash(base) + std::string(text::trimSpaces(name));
    if (!isExistingFile(g)) missing(name);
    if (newerThan(g, cached)) return true;
  }
  return false;
}

// ---- extensions ----

void mergeSessions(DIZControl& into, DIZControl& from) {
  Ref<DIZSessions> target = into.Sessions();
  for (const Ref<DIZSession>& s : from.Sessions()->items()) {
    s->setSessExt(from.CtrlExt());
    const std::string& action = s->SessAction();
    if (action == "add") target->AddSession(s, s->SessLocation(), s->SessLocType());
    else if (action == "change" && target->SessionExist(s->SessValue())) target->ChangeSession(s->SessValue(), s);
    else if (action == "delete") target->DeleteSession(s->SessValue());
  }
}

bool isCopyControl(const DIZControl& c) { return c.CtrlType() == "copy"; }

// ---- the run ----

void runGenScript(DIZ& project, GenerationContext& ctx) {
  EngineState& st = engine();
  DIZDatabase* db = project.currentDatabase();
  if (!db) {
    st.ProjErr = aborted("Database not loaded!");
    return;
  }
  if (db->tables()->Count() == 0) {
    st.ProjErr = aborted("No tables found in the Database!");
    return;
  }
  if (text::trimSpaces(project.Destination()).empty()) {
    st.ProjErr = aborted("No destination folder set (the project's Destination is empty)!");
    return;
  }

  // The work folders are named after the package's file name, whether or not the setting
  // holds a folder part.
  const std::string path = templatePackage(project);
  if (!path.empty()) setTemplateFileName(fileNamePart(path));
  PrepareWorkFolders(project, "Script");
  DIZCache cache(TempFolder());

  const int16_t t = path.empty() ? -1 : CheckSourceFile(cache, "template", "template", path);
  if (t < 0) {
    st.ProjErr = aborted("Template file not found!");
    return;
  }
  // The unpacked files are kept when the package is unchanged and they are all still there.
  bool keepTemplate = t == 0 && isExistingFile(joinPath(ScriptFolder(), "control.xml"));
  bool templateKept = false;
  if (t == 1 && !isExistingFolder(path)) {
    keepTemplate = currentDialogs()->askKeepTemplate(
        "Template version in zip file is different with that in the template folder. Do you want to keep the "
        "existing files in the template folder or extract and overwrite from the zip file?",
        st.ProductName);
    templateKept = keepTemplate;
  }
  try {
    if (!keepTemplate) unpack(path, ScriptFolder());
  } catch (const ArchiveError& e) {
    st.ProjErr = aborted(std::string(e.what()));
    return;
  }

  bool extChanged = false;
  const DIZExtensions& extensions = *project.Extensions();
  for (int16_t i = 1; i <= extensions.Count(); ++i) {
    Ref<DIZExtension> x = extensions.Seq(i);
    if (!x) continue;
    const std::string epath = extensionPackage(*x);
    const int16_t e = CheckSourceFile(cache, "extension", x->Name(), epath);
    if (e < 0) {
      st.ProjErr = aborted("Extension " + x->Name() + " template file not found!");
      return;
    }
    if (e != 0) {
      try {
        unpack(epath, joinPath(ExtensionsWorkFolder(), x->Name()));
      } catch (const ArchiveError& err) {
        st.ProjErr = aborted(std::string(err.what()));
        return;
      }
      extChanged = true;
    }
  }

  const int16_t u = checkUserCode(cache, project.userCode);
  if (u < 0) {
    st.ProjErr = aborted("User code file not found!");
    return;
  }
  const std::string controlFile = joinPath(ScriptFolder(), "control.xml");
  const int16_t c = CheckSourceFile(cache, "control", "control", controlFile);
  if (c < 0) {
    st.ProjErr = aborted("control file not found!");
    return;
  }
  const std::string loadFailed = aborted("Load Template Control File \"" + controlFile + "\" failed!");
  try {
    if (!ctx.controls->LoadControls(controlFile)) {
      if (st.ProjErr.empty()) st.ProjErr = loadFailed;
      return;
    }
  } catch (const AutoError& e) {
    st.ProjErr = loadFailed + "\r\n" + e.description();
    return;
  }
  const std::string version = ctx.controls->ProdVersion();
  if (IsVersionNewer(st.MinimumFileVersion, version)) {
    st.ProjErr = aborted("Template version (" + version + ") older than minimum required (" + st.MinimumFileVersion + ")!");
    return;
  }

  const std::string packageLanguage = joinPath(ScriptFolder(), "lang.xml");
  project.languageFile = isExistingFile(packageLanguage) ? packageLanguage : defaultLanguageFile(project);
  const int16_t l = CheckSourceFile(cache, "language", "language", project.languageFile);
  if (l < 0) {
    st.ProjErr = aborted("language file not found!");
    return;
  }
  Ref<DIZLanguage> language = engineLanguage();
  if (!language->Load(project.languageFile)) {
    st.ProjErr = aborted("Load Language File \"" + project.languageFile + "\" failed!");
    return;
  }

  const std::string fingerprint = settingsFingerprint(project);
  if (!keepTemplate || extChanged || u != 0 || c != 0 || l != 0 || checkSettings(cache, fingerprint) != 0) {
    DeleteFilesByExtension(TempFolder(), "tmp");
    cache.DeleteCacheGroup(Variant("temp"));
  }

  project.backupFile = toBool(ConvertToType(ReadRegistryValue("HKCU", st.regKeys.general, "BackupFile"), "Boolean"));
  st.ScriptTimeout = toLong(ConvertToType(ReadRegistryValue("HKCU", st.regKeys.general, "ScriptEngineTimeout"), "Long"));

  {
    StatusStep step(project, " - Initializing VBScript Engine...");
    Ref<AGScript> host = sharedScriptHost();
    if (!host) {
      host = makeRef<AGScript>();
      setSharedScriptHost(host);
      Ref<DIZFilter> filters = engineFilters();
      filters->Load();
      host->Initialize(Ref<AutoObject>(&project), Ref<AutoObject>(db), ctx.controls, language, filters);
    }
    for (int16_t i = 1; i <= extensions.Count(); ++i) {
      Ref<DIZExtension> x = extensions.Seq(i);
      if (!x) continue;
      const std::string folder = joinPath(ExtensionsWorkFolder(), x->Name());
      if (isExistingFile(joinPath(folder, "usercode.vbs"))) host->AddUserCode(joinPath(folder, "usercode.vbs"));
      if (isExistingFile(joinPath(folder, "lang.xml"))) language->Load(joinPath(folder, "lang.xml"));
    }
  }
  if (st.ProjErr.empty()) {
    StatusStep step(project, " - Validating project settings...");
    sharedScriptHost()->Validate();
  }
  if (!st.ProjErr.empty()) return;

  {
    StatusStep step(project, " - Merging extensions...");
    for (int16_t i = 1; i <= extensions.Count(); ++i)
      if (Ref<DIZExtension> x = extensions.Seq(i)) MergeExtensionControls(ctx, x->Name());
  }
  {
    StatusStep step(project, " - Validating control.xml...");
    ctx.sessionsDone = 0;
    ctx.sessionsToCompile = 0;
    for (const Ref<DIZControl>& control : ctx.controls->items()) {
      if (isCopyControl(*control)) continue;
      // A control without sessions compiles its whole template: it counts as one piece, so a
      // run where only such controls changed still compiles them.
      if (CheckControlScript(cache, *control)) ctx.sessionsToCompile += std::max<int32_t>(1, control->Sessions()->Count());
    }
  }
  if (ctx.sessionsToCompile > 0) {
    StatusStep step(project, " - Creating Script Files...", true);
    const auto controls = ctx.controls->items();  // the list is not changed while compiling
    for (const Ref<DIZControl>& control : controls) {
      if (isCopyControl(*control)) continue;
      if (sharedStatus().StatusIsCancelled()) CancelGeneration();
      if (!control->CtrlGen()) continue;
      sharedStatus().DispStatus("Loading " + control->CtrlID() + " script...");
      CompileControl(ctx, *control, TempScriptPath(*control));
    }
  }

  if (!templateKept) cacheSource(cache, "template", "template", path);
  for (int16_t i = 1; i <= extensions.Count(); ++i)
    if (Ref<DIZExtension> x = extensions.Seq(i)) cacheSource(cache, "extension", x->Name(), extensionPackage(*x));
  cacheUserCode(cache, project.userCode);
  cacheSource(cache, "control", "control", controlFile);
  cacheSource(cache, "language", "language", project.languageFile);
  cache.AddCache(Variant("project"), Variant("settings"), Variant(""), Variant(fingerprint));
  std::error_code ec;
  for (const fs::directory_entry& f : fs::directory_iterator(diskPath(TempFolder()), ec)) {
    if (!f.is_regular_file(ec)) continue;
    const std::string name = f.path().filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.substr(dot + 1) == "xml") continue;
    cacheSource(cache, "temp", name, joinPath(TempFolder(), name));
  }
  try {
    cache.WriteCacheFile();
  } catch (const AutoError& e) {
    st.ProjErr = aborted("Cannot write the cache file: " + e.description());
    return;
  }

  StatusStep step(project, " - Generating " + st.ScriptLanguageName + " Scripts...", true);
  GenerationLoop loop(ctx, false);
  GenerateControls(loop);
}

}  // namespace

// ---- public steps ----

std::optional<SourceStamp> StampOf(std::string_view path) {
  const fs::path p = diskPath(path);
  std::error_code ec;
  fs::file_status s = fs::status(p, ec);
  if (fs::is_regular_file(s)) {
    std::optional<time_t> t = modifiedTime(p);
    uintmax_t size = fs::file_size(p, ec);
    if (!t || ec) return std::nullopt;
    return SourceStamp{localDate(*t), sizeValue(size)};
  }
  if (!fs::is_directory(s)) return std::nullopt;
  // A package folder: any file added, changed or removed moves its newest time or its size.
  time_t newest = modifiedTime(p).value_or(0);
  uintmax_t total = 0;
  for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (std::optional<time_t> t = modifiedTime(it->path())) newest = std::max(newest, *t);
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  return SourceStamp{localDate(newest), sizeValue(total)};
}

int16_t CheckSourceFile(DIZCache& cache, std::string_view group, std::string_view key, std::string_view path) {
  std::optional<SourceStamp> s = StampOf(path);
  if (!s) return -1;
  return cache.CheckCache(Variant(std::string(group)), Variant(std::string(key)), s->modified, s->size);
}

void MergeExtensionControls(GenerationContext& ctx, const std::string& name) {
  EngineState& st = engine();
  const std::string file = joinPath(joinPath(ExtensionsWorkFolder(), name), "control.xml");
  if (!isExistingFile(file)) return;
  // A broken extension is skipped, not fatal: the run goes on without its controls.
  const std::string before = st.ProjErr;
  bool loaded = false;
  try {
    loaded = ctx.extensionControls->LoadControls(file);
  } catch (const AutoError&) {
  }
  st.ProjErr = before;
  if (!loaded) {
    currentDialogs()->messageBox(st.ProductName + ": Load extension control file " + file + " failed. Processing skipped!",
                                 kExclamation, st.ProductName);
    return;
  }
  DIZControls& main = *ctx.controls;
  for (const Ref<DIZControl>& x : ctx.extensionControls->items()) {
    x->setCtrlExt(name);
    const std::string& action = x->CtrlAction();
    if (action == "add") {
      main.AddControl(x);
    } else if (action == "change") {
      for (const Ref<DIZControl>& m : main.items()) {
        if (m->CtrlID() == x->CtrlID()) {
          mergeSessions(*m, *x);
          break;
        }
      }
    } else if (action == "delete") {
      main.DeleteControl(x->CtrlID());
    }
  }
}

bool CheckControlScript(DIZCache& cache, DIZControl& control) {
  control.setCtrlGen(false);
  const std::string base = control.CtrlExt().empty() ? ScriptFolder() : joinPath(ExtensionsWorkFolder(), control.CtrlExt());
  if (!control.CtrlIFolder().empty() &&
      !isExistingFolder(WithTrailingSlash(base) + std::string(text::trimSpaces(control.CtrlIFolder())))) {
    missing(control.CtrlIFolder());
  }
  const std::string script = TempScriptPath(control);
  Variant cachedValue = cache.GetCacheDate(Variant("temp"), Variant(std::string(fileNamePart(script))));
  // A cache entry whose time is not the cache's own timestamp text counts as no entry.
  const std::string cached = cachedValue.type() == VT::String ? cachedValue.stringValue() : std::string();
  if (cached.size() != 19 || FormatTimestamp(Variant(cached)) != cached || !isExistingFile(script)) {
    control.setCtrlGen(true);
    return true;
  }
  auto changed = [&](const std::string& folder, const std::string& list) {
    for (const std::string& item : text::split(list, ","))
      if (templateChanged(folder, item, cached)) return true;
    return false;
  };
  if (control.CtrlIFiles().empty()) return false;
  bool rebuild = changed(base, control.CtrlIFiles());
  if (!rebuild) {
    for (const Ref<DIZSession>& s : control.Sessions()->items()) {
      if (s->SessType() != "key" || s->SessIFile().empty()) continue;
      const std::string sbase = s->SessExt().empty() ? ScriptFolder() : joinPath(ExtensionsWorkFolder(), s->SessExt());
      // A session's file list has the syntax of the control's: each of its files counts.
      if ((rebuild = changed(sbase, s->SessIFile()))) break;
    }
  }
  control.setCtrlGen(rebuild);
  return rebuild;
}

std::string ListIncludes(std::string_view text) {
  constexpr std::string_view kOpen = "<!--##include";
  constexpr std::string_view kClose = "##-->";
  const std::string lower = text::lower(text);
  std::string result;
  size_t pos = lower.find(kOpen);
  while (pos != std::string::npos) {
    const size_t close = lower.find(kClose, pos);
    if (close == std::string::npos) break;  // an unterminated directive ends the scan
    std::string_view inner = text.substr(pos + kOpen.size(), close - pos - kOpen.size());
    const size_t slash = inner.rfind('/');
    if (slash != std::string_view::npos) inner = inner.substr(0, slash);
    if (!result.empty()) result += ',';
    result += text::trimSpaces(inner);
    pos = lower.find(kOpen, close + kClose.size());
  }
  return result;
}

void DeleteFilesByExtension(std::string_view folder, std::string_view ext) {
  std::error_code ec;
  for (const fs::directory_entry& f : fs::directory_iterator(diskPath(folder), ec)) {
    if (!f.is_regular_file(ec)) continue;
    const std::string name = f.path().filename().string();
    const size_t dot = name.rfind('.');
    const std::string own = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (text::iequals(own, ext)) fs::remove(f.path(), ec);
  }
}

void RemoveWorkFolder(std::string_view folder) {
  std::error_code ec;
  if (!folder.empty()) fs::remove_all(diskPath(folder), ec);
}

void GenScript(DIZ& project) {
  EngineState& st = engine();
  st.ProjErr.clear();
  GenerationContext& ctx = generationContext(project);
  RunEnd end(project);
  try {
    runGenScript(project, ctx);
  } catch (const AutoError&) {
    throw;  // cancellation and fatal template errors, their text in ProjErr
  } catch (const std::exception& e) {
    // A failure of the disk or the system: reported like every other failure.
    st.ProjErr = aborted(e.what());
  }
}

int16_t GenCheck(DIZ& project) {
  EngineState& st = engine();
  st.ProjErr.clear();
  GenerationContext& ctx = generationContext(project);
  const std::string path = templatePackage(project);
  if (!path.empty()) setTemplateFileName(fileNamePart(path));
  PrepareWorkFolders(project, "Tmp");
  const std::string controlFile = joinPath(ScriptFolder(), "control.xml");
  const std::string loadFailed = aborted("Load Template Control File \"" + controlFile + "\" failed!");
  if (path.empty() || !StampOf(path)) {
    st.ProjErr = aborted("Template file not found!");
    return 0;
  }
  try {
    unpack(path, ScriptFolder());
  } catch (const ArchiveError& e) {
    st.ProjErr = aborted(std::string(e.what()));
    RemoveWorkFolder(ScriptFolder());
    return 0;
  }
  try {
    if (!ctx.controls->LoadControls(controlFile)) {
      st.ProjErr = loadFailed;
      return 0;
    }
  } catch (const AutoError& e) {
    st.ProjErr = loadFailed + "\r\n" + e.description();
    return 0;
  }
  GenerationLoop loop(ctx, true);
  int16_t n = GenerateControls(loop);
  RemoveWorkFolder(ScriptFolder());
  return n;
}

}  // namespace vareru
