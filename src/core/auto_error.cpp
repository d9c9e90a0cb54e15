/*
 * Gives an error its standard description, looked up by number in the shared error table.
 */
#include "core/auto_error.h"

namespace vareru {

AutoError::AutoError(int32_t number) : number_(number), description_(standardErrorText(number)) {}

std::string standardErrorText(int32_t number) {
  switch (number) {
// Each table entry expands into one case that returns its text.
#define VARERU_ERROR_TEXT(name, number, text) \
  case err::name: return text;
    VARERU_ERRORS(VARERU_ERROR_TEXT)
#undef VARERU_ERROR_TEXT
    default: return std::string();
  }
}

}  // namespace vareru
