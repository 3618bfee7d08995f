// libFuzzer target for the session file reader: no crash, no read outside the view, and every
// accepted file, taken into a session and written again, reads back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/pass_session.h"
#include "core/session_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size heap copy, so AddressSanitizer sees a read even one byte past the view.
    const std::unique_ptr<char[]> copy(new char[size]);
    if (size != 0) std::memcpy(copy.get(), data, size);
    const vantrel::SessionRead read = vantrel::read_session(std::string_view(copy.get(), size));
    if (read.error.fault != vantrel::SessionFault::none) {
        if (read.error.what.empty() || !read.contents.passes.empty()) std::abort();  // says what, adds nothing
        return 0;
    }
    // A small budget, so that traces are dropped and cut as they would be in a full session.
    const auto session = std::make_unique<vantrel::PassSession>(256);
    session->add_read(read.contents, vantrel::PassSession::Numbers::keep);
    const std::string text = vantrel::write_session(session->store(), session->device_labels());
    const vantrel::SessionRead again = vantrel::read_session(text);
    if (again.error.fault != vantrel::SessionFault::none || again.contents.torn_tail) std::abort();
    const auto second = std::make_unique<vantrel::PassSession>(256);
    second->add_read(again.contents, vantrel::PassSession::Numbers::keep);
    if (vantrel::write_session(second->store(), second->device_labels()) != text) std::abort();
    return 0;
}
