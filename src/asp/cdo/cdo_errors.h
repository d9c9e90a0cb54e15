#pragma once
// The error numbers CDO.Message raises, as pages test Err.Number against them, and the one
// way they are raised (source "CDO.Message.1").
#include <cstdint>
#include <string>

namespace vareru::asp {

namespace cdo {
constexpr int32_t kNotAvailable = static_cast<int32_t>(0x80040208u);
constexpr int32_t kServerRequired = static_cast<int32_t>(0x8004020Au);
constexpr int32_t kRecipientMissing = static_cast<int32_t>(0x8004020Cu);
constexpr int32_t kFromMissing = static_cast<int32_t>(0x8004020Du);
constexpr int32_t kSenderRejected = static_cast<int32_t>(0x8004020Eu);
constexpr int32_t kRecipientsRejected = static_cast<int32_t>(0x8004020Fu);
constexpr int32_t kSendFailed = static_cast<int32_t>(0x80040211u);
constexpr int32_t kConnectionDropped = static_cast<int32_t>(0x80040212u);
constexpr int32_t kFailedToConnect = static_cast<int32_t>(0x80040213u);
constexpr int32_t kLogonFailure = static_cast<int32_t>(0x80040217u);
constexpr int32_t kBadSendUsing = static_cast<int32_t>(0x80040220u);
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);
}  // namespace cdo

[[noreturn]] void cdoError(int32_t number, const std::string& text);

}  // namespace vareru::asp
