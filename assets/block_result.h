// What the two block decoders return: a status that tells the failures apart
// and, on success (or for a size query), the unpacked size.
#pragma once

#include <cstdint>

namespace assets {

enum class BlockStatus {
    kOk,
    kTruncatedHeader,  // the source ends inside the header
    kBadHeader,        // a header field is impossible (packed size below 9, bad width)
    kTruncatedBody,    // the block runs past the end of the source
    kOutputTooSmall,   // the capacity is below the unpacked size
    kBadMatch,         // a match reaches before the output's start or past its end
    kBadToken,         // a distance width of 3
    kSizeMismatch,     // the body ends before or after the unpacked size is reached
};

struct BlockResult {
    BlockStatus status = BlockStatus::kOk;
    uint64_t size = 0;  // the unpacked size; meaningful only when ok()
    bool ok() const { return status == BlockStatus::kOk; }
};

// A short English reason for log lines and the tool's messages.
const char* DescribeBlockStatus(BlockStatus status);

}  // namespace assets
