// The journal's three readers of outside bytes: an intent record, a receipt
// and a journal snapshot. The first byte picks the reader. What an intent or
// a snapshot decodes to must encode back to the same bytes (an earlier
// version's intent to today's, which reads back to itself).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-core/dictionary/journal.h"
#include "tavrinel-core/dictionary/snapshot.h"
#include "tavrinel-core/dictionary/temporary.h"

namespace {

namespace store = tavrinel_core::dictionary_store;
namespace journal = store::journal;

// The record a reader is checked against takes its stamps from the input, so
// inputs get past the binding checks to the fields behind them.
journal::Record record_for(std::string_view bytes) {
    journal::Record record;
    record.id = "1-2-3";
    if (bytes.size() >= 24) record.folder = {journal::get_u64(bytes, 8), journal::get_u64(bytes, 16)};
    if (bytes.size() >= 80) record.intent.stamp = journal::get_stamp(bytes, 24);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            journal::Record record = record_for(bytes);
            record.intent.bytes = std::string(bytes);
            const auto decoded = journal::decode(record);
            if (!decoded) return 0;
            const auto again = journal::encode(decoded->source, decoded->operation);
            if (!again) std::abort();
            if (!journal::needs_attempt(record)) {
                if (*again != bytes) std::abort();
                break;
            }
            // An earlier build's intent encodes in today's version, which
            // must then read back to itself.
            journal::Record next = record;
            next.intent.bytes = *again;
            const auto read_back = journal::decode(next);
            if (!read_back) std::abort();
            const auto third = journal::encode(read_back->source, read_back->operation);
            if (!third || *third != *again) std::abort();
            break;
        }
        case 1: {
            // The intent's bytes are empty, so the receipt's intent checksum is 0.
            const auto receipt = journal::temporary::decode(bytes, record_for(bytes));
            if (receipt && !journal::temporary::validate_leaf("1-2-3", receipt->leaf)) std::abort();
            break;
        }
        default: {
            const auto snapshot = journal::snapshot::Snapshot::from_wire(bytes);
            if (snapshot && snapshot->to_wire() != bytes) std::abort();
            break;
        }
    }
    return 0;
}
