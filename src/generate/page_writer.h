#pragma once
// Writing one generated page: whether it may be written, running the control's compiled script
// through the script host for the page text, tidying the text and writing it. A page is written
// to a temporary file and renamed into place, and only when its script ran without error, so an
// existing page is either kept whole or replaced by a complete new one.
#include <string>

namespace vareru {

class DIZControl;
class DIZField;
class DIZTable;
struct GenerationLoop;

// A table page (script level 2), advancing the run's progress whether or not it was written.
void WriteTablePage(GenerationLoop& loop, DIZTable& table, const std::string& script, const std::string& path,
                    const DIZControl& control);
// A field page of the loop's current table (script level 2).
void WriteFieldPage(GenerationLoop& loop, DIZField& field, const std::string& script, const std::string& path,
                    const DIZControl& control);
// A page of kind "other" or "simple" (script level 1); otherOverwrite stands in for the table's
// overwrite switch.
void WriteOtherPage(GenerationLoop& loop, const std::string& script, const std::string& path, bool otherOverwrite,
                    const DIZControl& control);

}  // namespace vareru
