/*
 * Turns a block decoder's status into a fixed phrase; the strings are literals, so callers may
 * keep the pointer and must not free it.
 */
#include "assets/block_result.h"

namespace assets {

const char* DescribeBlockStatus(BlockStatus status) {
    switch (status) {
        case BlockStatus::kOk: return "ok";
        case BlockStatus::kTruncatedHeader: return "the block's header is cut off";
        case BlockStatus::kBadHeader: return "the block's header is invalid";
        case BlockStatus::kTruncatedBody: return "the block runs past the end of its data";
        case BlockStatus::kOutputTooSmall: return "the output buffer is smaller than the unpacked size";
        case BlockStatus::kBadMatch: return "a match reaches outside the output";
        case BlockStatus::kBadToken: return "a match has an invalid distance width";
        case BlockStatus::kSizeMismatch: return "the data does not decode to the unpacked size";
    }
    // Reached only by a value outside the enumerators, so the result is never null.
    return "unknown block error";
}

}  // namespace assets
