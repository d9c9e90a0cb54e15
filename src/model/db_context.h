#pragma once
// Rules that follow from the database product: the DBMS kind, identifier quoting, and the
// mapping of a field's data type to its support flag, literal quotes and generation defaults.
// They read and write the calling thread's database context (engine().dbContext).
#include <string>
#include <string_view>

#include "core/engine_state.h"

namespace vareru {

class DIZField;

enum DBMSKind : int16_t {
  kDBMSAccess = 1,
  kDBMSSqlServer = 2,
  kDBMSMySql = 3,
  kDBMSOracle = 4,
  kDBMSOther = 5,
};

DBContext& dbContext();

int16_t GetDBMSKind(std::string_view dbmsName);
// Sets the context's QuoteStart/QuoteEnd from its SQLQuote style and the DBMS name.
void SetQuoteChars(std::string_view dbmsName);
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
