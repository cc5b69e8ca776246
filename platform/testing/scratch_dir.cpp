/*
 * Makes a uniquely named folder for one test and deletes it again when the object goes. The path
 * is set once, by the constructor, and the writes by name inside the folder build on it; the
 * static reads and writes take a full file name and need no object. Failing to make the folder
 * throws, while errors during the clean-up are swallowed, because a destructor must not throw.
 */
#include "platform/testing/scratch_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
    // name only after the call.
    std::string templ = (fs::temp_directory_path() / "suite-test-XXXXXX").string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed in " + templ);
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // A test may have taken the rights away to provoke an error; give them back first.
    for (auto it = fs::recursive_directory_iterator(
             path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory follows links, so without the second test a link would change the rights of
        // a folder outside. The rights are added before the iterator steps on, which lets it
        // descend into a folder that was locked.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string ScratchDir::Write(const std::string& name, const std::string& bytes) const {
    WriteFile(File(name), bytes);
    return File(name);
}

std::string ScratchDir::ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScratchDir::WriteFile(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace platform::testing
