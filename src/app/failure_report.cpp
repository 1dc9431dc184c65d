#include "failure_report.h"

namespace angles::app {

namespace {

void appendAddress(std::string& out, std::uintptr_t address) {
  static const char kHex[] = "0123456789ABCDEF";
  char digits[2 * sizeof(std::uintptr_t)];
  std::size_t count = 0;
  do {
    digits[count++] = kHex[address & 0xFu];
    address >>= 4;
  } while (address != 0);
  while (count < 8) digits[count++] = '0';
  out += '$';
  while (count > 0) out += digits[--count];
}

}  // namespace

std::string formatFailureReport(const char* className, const char* message,
                                std::uintptr_t raiseAddress, const std::uintptr_t* returnAddresses,
                                std::size_t returnAddressCount) {
  std::string out = "An unhandled exception occurred at ";
  appendAddress(out, raiseAddress);
  out += " :\r\n";
  out += className;
  out += " : ";
  out += message;
  out += "\r\n  ";
  appendAddress(out, raiseAddress);
  out += "\r\n";
  if (returnAddressCount > kMaxReportedFrames) returnAddressCount = kMaxReportedFrames;
  for (std::size_t i = 0; i < returnAddressCount; ++i) {
    out += "  ";
    appendAddress(out, returnAddresses[i]);
    out += "\r\n";
  }
  out += "\r\n";
  return out;
}

}  // namespace angles::app
