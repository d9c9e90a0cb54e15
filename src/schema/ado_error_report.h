#pragma once
// The error report of the ADO schema readers: what a failed connection or statement leaves in
// ProjErr, built from the connection's error collection.
#include <cstdint>
#include <exception>
#include <string>

namespace vareru::data {
class Connection;
}

namespace vareru {

// One block per error of the collection: a line break, "Error #n:" when `numbered` (n from 1),
// then "   ADO Error   #" and the number, "   Description  " and the description,
// "   Source       " and the source, each on a line of its own.
std::string adoErrorList(const data::Connection* connection, bool numbered);

// Sets ProjErr for an error raised while reading through `connection` (which may be null or
// not yet open) and returns 3: the login message when any error of the collection is a
// refused login, else the title and the error list, else the title, "ADO Connection Error "
// and the raised error's description.
int16_t reportAdoError(const data::Connection* connection, const std::exception& raised, bool numbered);

}  // namespace vareru
