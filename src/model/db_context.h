#pragma once
// Rules that follow from the database product, applied to the calling thread's database
// context: identifier quoting by the project's style and the DBMS, and the
// mapping of a field's data type to its support flag, literal quotes and generation defaults.
// They read and write the calling thread's database context (engine().dbContext).
#include <string>
#include <string_view>

#include "core/engine_state.h"
#include "data/dbms_kind.h"

namespace vareru {

class DIZField;

DBContext& dbContext();

// The DBMS kind and the quoting rules themselves live in data/dbms_kind.h; these apply them to
// the context.
using data::DBMSKind;
using data::GetDBMSKind;
// Sets the context's QuoteStart/QuoteEnd from its SQLQuote style and the DBMS name.
void SetQuoteChars(std::string_view dbmsName);
// `name` between the context's quote characters, a closing quote inside it doubled.
std::string QuoteName(std::string_view name);

// ADO type groups used by the quoting and default rules.
bool isAdoNumericType(int32_t adoType);
bool isAdoTextType(int32_t adoType);
bool isAdoDateType(int32_t adoType);

void SetFldTypeADO(DIZField& fld, int32_t adoType);
void SetFldTypeDAO(DIZField& fld, int32_t daoType);
void SetFldHtmlTagDefault(DIZField& fld);
void SetFldValidateDefault(DIZField& fld);
void SetFldSrchOprDefault(DIZField& fld);
void SetFldSearchDefault(DIZField& fld);
void SetFldBasicSearchDefault(DIZField& fld);

}  // namespace vareru
