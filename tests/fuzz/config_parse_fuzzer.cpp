// libFuzzer target for the config.ini reader: no crash, no read outside the view, and every
// accepted text writes back to a text that reads as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "config/config_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size heap copy, so AddressSanitizer sees a read even one byte past the view.
    const std::unique_ptr<char[]> copy(new char[size]);
    if (size != 0) {
        std::memcpy(copy.get(), data, size);
    }
    const auto parsed = vantrel::parse_config_text(std::string_view(copy.get(), size));
    if (!parsed) {
        return 0;
    }
    const auto text = vantrel::format_config_text(*parsed);
    if (!text) {
        std::abort();  // the reader accepted a record the writer refuses
    }
    const auto again = vantrel::parse_config_text(*text);
    if (!again || !(*again == *parsed)) {
        std::abort();
    }
    return 0;
}
