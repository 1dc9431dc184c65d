// The words of a check (angles-batch --check): the report lines of a chunk
// and the closing count.
#ifndef ANGLES_STREAM_CHECK_REPORT_H
#define ANGLES_STREAM_CHECK_REPORT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "angles/stream/batch_chunk.h"

namespace angles::stream {

// "NAME:LINE: uX=A uY=B expected uX=C uY=D" and LF for each differing line
// of `result`, whose first line is line linesBefore + 1 of input `name`.
std::string checkReport(std::string_view name, std::uint64_t linesBefore,
                        const ChunkResult& result);

// "angles-batch: lines checked: N, differing: D, not read: U" and LF.
std::string checkSummary(std::uint64_t checked, std::uint64_t differing, std::uint64_t unread);

}  // namespace angles::stream

#endif  // ANGLES_STREAM_CHECK_REPORT_H
