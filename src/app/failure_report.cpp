/*
 * Lays out the failure report directly in the byte array of a FailureReport, through a builder
 * that appends at report_.size. Only text is checked against the array's end; addresses are not,
 * so the class name and message are cut early enough to leave kTailRoom bytes for the lines after
 * them.
 */
#include "angles/app/failure_report.h"

namespace angles::app {

namespace {

class ReportBuilder {
 public:
  explicit ReportBuilder(FailureReport& report) : report_(report) { report_.size = 0; }

  // Text is cut where it would not leave room for the lines still to come.
  void text(const char* s, std::size_t reserve = 0) {
    while (*s != '\0' && report_.size + reserve < sizeof report_.bytes) {
      report_.bytes[report_.size++] = *s++;
    }
  }

  void address(std::uintptr_t value) {
    static const char kHex[] = "0123456789ABCDEF";
    char digits[2 * sizeof(std::uintptr_t)];
    std::size_t count = 0;
    // Digits come out lowest first, and the loop runs once even for 0; padded to eight and copied
    // backwards, 0x401A becomes $0000401A.
    do {
      digits[count++] = kHex[value & 0xFu];
      value >>= 4;
    } while (value != 0);
    while (count < 8) digits[count++] = '0';
    report_.bytes[report_.size++] = '$';
    while (count > 0) report_.bytes[report_.size++] = digits[--count];
  }

 private:
  FailureReport& report_;
};

// Room kept for everything after the class and message: each address line is
// at most 2 + 1 + 16 + 2 bytes.
constexpr std::size_t kTailRoom = (kMaxReportedFrames + 1) * 21 + 2 + 2;

}  // namespace

FailureReport formatFailureReport(const char* className, const char* message,
                                  std::uintptr_t raiseAddress,
                                  const std::uintptr_t* returnAddresses,
                                  std::size_t returnAddressCount) {
  FailureReport report{};
  ReportBuilder b(report);
  b.text("An unhandled exception occurred at ");
  b.address(raiseAddress);
  b.text(" :\r\n");
  // Class, separator and message share one limit, so a long class name can use up the message's
  // space.
  b.text(className, kTailRoom);
  b.text(" : ", kTailRoom);
  b.text(message, kTailRoom);
  b.text("\r\n  ");
  b.address(raiseAddress);
  b.text("\r\n");
  // kTailRoom counts the raise address and kMaxReportedFrames more, so further frames are dropped.
  if (returnAddressCount > kMaxReportedFrames) returnAddressCount = kMaxReportedFrames;
  for (std::size_t i = 0; i < returnAddressCount; ++i) {
    b.text("  ");
    b.address(returnAddresses[i]);
    b.text("\r\n");
  }
  b.text("\r\n");
  return report;
}

}  // namespace angles::app
