#pragma once
// Session and Application values as bytes. Both outlive the request (and the thread) that set
// them, and sessions may live in a database shared by several servers, so they keep values,
// not objects: Empty, Null, Booleans, numbers, Currency, dates, texts, byte arrays and arrays
// of these. An object is refused when it is stored, where the page author can see why.
#include <string>
#include <string_view>

#include "core/auto_object.h"

namespace vareru::asp {

// Raises an error naming `where` ("Session", "Application") for a value holding an object.
std::string encodeValue(const Variant& v, std::string_view where);
// Raises when the bytes are damaged.
Variant decodeValue(std::string_view bytes);

}  // namespace vareru::asp
