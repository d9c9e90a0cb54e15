/*
 * Field defaults that depend on the database: name quoting kept in the shared context
 * (engine().dbContext), and the type, quote, HTML tag, validation and search defaults chosen from
 * a field's numeric type code. SetFldTypeADO or SetFldTypeDAO must run first, because the later
 * functions read FldType, and the tag default must run before the basic-search default. The
 * context's DBMSName and DefaultDateFormat change several results.
 */
#include "model/db_context.h"

#include "model/diz_field.h"

namespace vareru {

DBContext& dbContext() { return engine().dbContext; }

namespace {

bool anyOf(int32_t t, std::initializer_list<int32_t> list) {
  for (int32_t x : list)
    if (x == t) return true;
  return false;
}

// Under Access the date-type quote becomes # and the RADIO values of type 11 become Yes/No pairs.
bool contextIsAccess() { return GetDBMSKind(dbContext().DBMSName) == DBMSKind::Access; }

}  // namespace

void SetQuoteChars(std::string_view dbmsName) {
  DBContext& c = dbContext();
  // The returned pair is moved into the context, so every later QuoteName call uses these
  // characters.
  data::QuoteChars q = data::quoteCharsFor(c.SQLQuote, dbmsName);
  c.QuoteStart = std::move(q.start);
  c.QuoteEnd = std::move(q.end);
}

std::string QuoteName(std::string_view name) {
  const DBContext& c = dbContext();
  return data::quoteName(name, {c.QuoteStart, c.QuoteEnd});
}

bool isAdoNumericType(int32_t t) {
  return anyOf(t, {2, 3, 4, 5, 6, 11, 14, 16, 17, 18, 19, 20, 21, 131, 139});
}
bool isAdoTextType(int32_t t) { return anyOf(t, {8, 72, 129, 130, 200, 201, 202, 203, 205}); }
bool isAdoDateType(int32_t t) { return anyOf(t, {7, 133, 134, 135}); }

void SetFldTypeADO(DIZField& f, int32_t t) {
  f.setFldType(static_cast<int16_t>(t));
  // Each matched branch sets support and both quotes together; a type outside every list only
  // loses support and keeps its old quotes.
  auto quotes = [&](const char* q, bool support) {
    f.setFldSupport(support);
    f.setFldQuoteS(q);
    f.setFldQuoteE(q);
  };
  if (anyOf(t, {20, 11, 6, 14, 5, 3, 131, 4, 2, 16, 21, 19, 18, 17, 139})) quotes("", true);
  else if (anyOf(t, {8, 129, 201, 203, 200, 202, 130, 72})) quotes("'", true);
  else if (anyOf(t, {7, 133, 134, 135})) quotes(contextIsAccess() ? "#" : "'", true);
  else if (t == 205) quotes("'", false);
  else f.setFldSupport(false);
}

void SetFldTypeDAO(DIZField& f, int32_t daoType) {
  struct Row { int32_t dao, ado; bool support; const char* quote; };
  // quote nullptr: the quote characters are left as they are.
  static const Row rows[] = {
      {1, 11, true, ""},     {2, 17, true, ""},    {3, 2, true, ""},     {4, 3, true, ""},
      {5, 6, true, ""},      {6, 4, true, ""},     {7, 5, true, ""},     {8, 135, true, "#"},
      {9, 128, false, nullptr}, {10, 202, true, "'"}, {11, 205, false, ""}, {12, 203, true, "'"},
      {15, 72, true, "'"},   {16, 20, true, ""},   {18, 129, true, "'"}, {19, 131, true, ""},
      {20, 131, true, ""},   {21, 5, true, ""},    {22, 135, true, "#"}, {23, 135, true, "#"},
  };
  // The first row with a matching dao code wins; daoType 8 sets FldType 135, turns support on and
  // uses # for both quotes. Unlike SetFldTypeADO, the date rows here use # whatever the DBMS.
  for (const Row& r : rows) {
    if (r.dao != daoType) continue;
    f.setFldType(static_cast<int16_t>(r.ado));
    f.setFldSupport(r.support);
    if (r.quote) {
      f.setFldQuoteS(r.quote);
      f.setFldQuoteE(r.quote);
    }
    return;
  }
  // An unlisted code gives FldType -1 and no support, and leaves the quotes as they were.
  f.setFldType(-1);
  f.setFldSupport(false);
}

void SetFldHtmlTagDefault(DIZField& f) {
  // Auto-increment fields get NO before any type test.
  if (f.FldAutoIncrement()) {
    f.setFldHtmlTag("NO");
    return;
  }
  int32_t t = f.FldType();
  if (t == 11) {
    f.setFldHtmlTag("RADIO");
    f.setFldTagValues(contextIsAccess() ? "\"Yes\",\"Yes\"\r\n\"No\",\"No\"" : "\"1\",\"Yes\"\r\n\"0\",\"No\"");
  } else if (t == 201 || t == 203) {
    f.setFldHtmlTag("TEXTAREA");
    f.setFldTagCols(35);
    f.setFldTagRows(4);
  } else if (t == 200 || t == 202) {
    f.setFldHtmlTag("TEXT");
    f.setFldTagSize(30);
    // The maximum length follows FldSize, so FldSize must already be set.
    f.setFldTagMaxLength(f.FldSize());
  } else if (t == 7 || t == 133 || t == 135) {
    f.setFldHtmlTag("TEXT");
    int16_t fmt = dbContext().DefaultDateFormat;
    // Only date formats 5, 6 and 7 set a format type; any other format keeps the field's own.
    if (fmt == 5 || fmt == 6 || fmt == 7) {
      f.setFldFmtType("Date/Time");
      f.setFldDtFormat(fmt);
    }
  } else if (t == 72) {
    f.setFldHtmlTag("TEXT");
    f.setFldTagSize(38);
    f.setFldTagMaxLength(38);
  } else if (t == 205) {
    f.setFldHtmlTag("FILE");
    f.setFldTagSize(30);
    f.setFldHrefFld(f.FldName());
  } else {
    f.setFldHtmlTag("TEXT");
    f.setFldTagSize(30);
  }
}

void SetFldValidateDefault(DIZField& f) {
  // FldRequired is only ever turned on here, never cleared.
  if (f.FldReq()) f.setFldRequired(true);
  int32_t t = f.FldType();
  if (anyOf(t, {20, 3, 2, 16, 21, 19, 18, 17})) f.setFldValidate("INTEGER");
  else if (anyOf(t, {6, 14, 5, 131, 4})) f.setFldValidate("FLOAT");
  else if (t == 134) f.setFldValidate("TIME");
  else if (t == 72) f.setFldValidate("GUID");
  else if (t == 7 || t == 133 || t == 135) {
    // Date types get a validator only for formats 5 to 7, the same range as the tag default; any
    // other format leaves FldValidate as it was.
    switch (dbContext().DefaultDateFormat) {
      case 5: f.setFldValidate("DATE"); break;
      case 6: f.setFldValidate("USDATE"); break;
      case 7: f.setFldValidate("EURODATE"); break;
      default: break;
    }
  }
}

void SetFldSrchOprDefault(DIZField& f) {
  // The listed text codes search with LIKE and all other codes with =; 72 and 205 fall to =.
  f.setFldSrchOpr(anyOf(f.FldType(), {8, 129, 201, 203, 200, 202, 130}) ? "LIKE" : "=");
}

void SetFldSearchDefault(DIZField& f) { f.setFldSearch(false); }

void SetFldBasicSearchDefault(DIZField& f) {
  if (anyOf(f.FldType(), {201, 203, 200, 202, 129, 130}) && f.FldSupport()) {
    std::string tag = f.FldHtmlTag();
    // Supported text-type fields take basic search unless their tag is SELECT, RADIO or CHECKBOX,
    // so the tag default must already have run.
    f.setFldBasicSearch(!(tag == "SELECT" || tag == "RADIO" || tag == "CHECKBOX"));
  } else {
    f.setFldBasicSearch(false);
  }
}

}  // namespace vareru
