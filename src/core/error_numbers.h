/*
 * Keeps every raised error as one row of name, number and standard text, and turns the rows into
 * int32_t constants in vareru::err. The table is an X-macro: VARERU_ERRORS takes a macro of three
 * parameters and applies it to each row in order. Adding an error is therefore one new row, and
 * every expansion of the table picks it up. Rows with an empty text leave the message to whoever
 * raises the error. Two rows, IllegalAssignment and IllegalAssignmentCompile, share a text but
 * have distinct numbers.
 */
#pragma once
// Every error number the engine raises, in one table: the name code uses, the number a script
// sees in Err.Number, and the standard text AutoError(number) gives it (empty where the raiser
// always supplies its own). err::Name is the number; standardErrorText(number) the text.
//
// The numbers are those of the script runtime and the automation layer, so scripts written for
// them keep working; the keyed collection's and the registry accessor's are their own.
#include <cstdint>

#define VARERU_ERRORS(X)                                                                      \
  /* The script runtime. */                                                                   \
  X(InvalidProcedureCall, 5, "Invalid procedure call or argument")                            \
  X(Overflow, 6, "Overflow")                                                                  \
  X(OutOfMemory, 7, "Out of memory")                                                          \
  X(SubscriptOutOfRange, 9, "Subscript out of range")                                         \
  X(ArrayFixedOrLocked, 10, "This array is fixed or temporarily locked")                      \
  X(DivisionByZero, 11, "Division by zero")                                                   \
  X(TypeMismatch, 13, "Type mismatch")                                                        \
  X(OutOfStringSpace, 14, "Out of string space")                                              \
  X(CantPerformOperation, 17, "Can't perform requested operation")                            \
  X(OutOfStackSpace, 28, "Out of stack space")                                                \
  X(SubOrFunctionNotDefined, 35, "Sub or Function not defined")                               \
  X(ErrorLoadingDll, 48, "Error in loading DLL")                                              \
  X(InternalError, 51, "Internal error")                                                      \
  X(BadFileNameOrNumber, 52, "Bad file name or number")                                       \
  X(FileNotFound, 53, "File not found")                                                       \
  X(BadFileMode, 54, "Bad file mode")                                                         \
  X(FileAlreadyOpen, 55, "File already open")                                                 \
  X(DeviceIOError, 57, "Device I/O error")                                                    \
  X(FileAlreadyExists, 58, "File already exists")                                             \
  X(DiskFull, 61, "Disk full")                                                                \
  X(InputPastEndOfFile, 62, "Input past end of file")                                         \
  X(TooManyFiles, 67, "Too many files")                                                       \
  X(DeviceUnavailable, 68, "Device unavailable")                                              \
  X(PermissionDenied, 70, "Permission denied")                                                \
  X(DiskNotReady, 71, "Disk not ready")                                                       \
  X(CantRenameAcrossDrives, 74, "Can't rename with different drive")                          \
  X(PathFileAccessError, 75, "Path/File access error")                                        \
  X(PathNotFound, 76, "Path not found")                                                       \
  X(ObjectVariableNotSet, 91, "Object variable not set")                                      \
  X(ForLoopNotInitialized, 92, "For loop not initialized")                                    \
  X(InvalidUseOfNull, 94, "Invalid use of Null")                                              \
  X(CantCreateTempFile, 322, "Can't create necessary temporary file")                         \
  X(ObjectRequired, 424, "Object required")                                                   \
  X(CannotCreateObject, 429, "ActiveX component can't create object")                         \
  X(ObjectDoesntSupportAutomation, 430, "Class doesn't support Automation")                   \
  X(ClassNotFound, 432, "File name or class name not found during Automation operation")      \
  X(NotSupported, 438, "Object doesn't support this property or method")                      \
  X(AutomationError, 440, "Automation error")                                                 \
  X(ObjectDoesntSupportAction, 445, "Object doesn't support this action")                     \
  X(NamedArgumentsNotSupported, 446, "Object doesn't support named arguments")                \
  X(LocaleNotSupported, 447, "Object doesn't support current locale setting")                 \
  X(NamedArgumentNotFound, 448, "Named argument not found")                                   \
  X(ArgumentNotOptional, 449, "Argument not optional")                                        \
  X(WrongArgCount, 450, "Wrong number of arguments or invalid property assignment")           \
  X(NotACollection, 451, "Object not a collection")                                           \
  X(DllFunctionNotFound, 453, "Specified DLL function not found")                             \
  X(CodeResourceLockError, 455, "Code resource lock error")                                   \
  X(KeyAlreadyExists, 457, "This key is already associated with an element of this collection") \
  X(UnsupportedAutomationType, 458, "Variable uses an Automation type not supported in VBScript") \
  X(RemoteServerUnavailable, 462, "The remote server machine does not exist or is unavailable") \
  X(InvalidPicture, 481, "Invalid picture")                                                   \
  X(VariableUndefined, 500, "Variable is undefined")                                          \
  X(IllegalAssignment, 501, "Illegal assignment")                                             \
  X(NotSafeForScripting, 502, "Object not safe for scripting")                                \
  X(NotSafeForInitializing, 503, "Object not safe for initializing")                          \
  X(NotSafeForCreating, 504, "Object not safe for creating")                                  \
  X(InvalidReference, 505, "Invalid or unqualified reference")                                \
  X(ClassNotDefined, 506, "Class not defined")                                                \
  X(ExceptionOccurred, 507, "An exception occurred")                                          \
  X(IllegalAssignmentCompile, 5008, "Illegal assignment")                                     \
  X(RegExpSyntax, 5017, "Syntax error in regular expression")                                 \
  X(RegExpUnexpectedQuantifier, 5018, "Unexpected quantifier")                                \
  X(RegExpExpectedBracket, 5019, "Expected ']' in regular expression")                        \
  X(RegExpExpectedParen, 5020, "Expected ')' in regular expression")                          \
  X(RegExpInvalidRange, 5021, "Invalid range in character set")                               \
  X(ElementNotFound, 32811, "Element not found")                                              \
  /* The keyed collection (CSuperCollection). */                                              \
  X(CollectionAlreadyInitialized, static_cast<int32_t>(0x80000500u), "Collection already initialized") \
  X(KeyNotFound, static_cast<int32_t>(0x80000501u), "Key not found.")                         \
  X(MoveInForEach, static_cast<int32_t>(0x80000502u), "Move not allowed while in For...Each loop.") \
  X(InvalidDatatype, static_cast<int32_t>(0x80000503u), "Invalid datatype")                   \
  X(NoPositionSupplied, static_cast<int32_t>(0x80000504u), "No position supplied.")           \
  /* The registry accessor (cRegistry); the raiser says what failed: a key that cannot be     \
     created (or a value that is not a byte array), or a store that cannot be read. */        \
  X(RegistryWriteFailed, 26001, "")                                                           \
  X(RegistryPlatformFailure, static_cast<int32_t>(0x800469AAu), "")

namespace vareru::err {

// Turns one row into a constexpr int32_t named after it and drops the text column, so
// err::TypeMismatch is 13. A constexpr variable at namespace scope has internal linkage, so every
// file that includes this header gets its own copy without breaking the one-definition rule. The
// constants are constant expressions, so they can serve as case labels in a switch on an error
// number.
#define VARERU_ERROR_CONSTANT(name, number, text) constexpr int32_t name = number;
// Yields one constant per row, in table order. A name used in two rows fails to compile here as a
// redefinition. The helper macro is undefined straight after, so its name does not leak into code
// that includes this header.
VARERU_ERRORS(VARERU_ERROR_CONSTANT)
#undef VARERU_ERROR_CONSTANT

}  // namespace vareru::err
