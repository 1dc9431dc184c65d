// The words of a check (angles-batch --check): the report lines of a chunk
// and the closing count.
#ifndef ANGLES_STREAM_CHECK_REPORT_H
#define ANGLES_STREAM_CHECK_REPORT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "angles/stream/batch_chunk.h"

namespace angles::stream {

// "NAME:LINE: " and a differing line's "uX=A uY=B expected uX=C uY=D" and
// LF (its `difference`), at the end of `report`.
void appendCheckReport(std::string& report, std::string_view name, std::uint64_t line,
                       std::string_view difference);

// "angles-batch: lines checked: N, differing: D, not read: U" and LF.
std::string checkSummary(std::uint64_t checked, std::uint64_t differing, std::uint64_t unread);

}  // namespace angles::stream

#endif  // ANGLES_STREAM_CHECK_REPORT_H
