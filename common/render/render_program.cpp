#include "common/render/render_program.h"

#include <filesystem>
#include <system_error>

namespace common::render {

std::string RenderProcessProgramFor(const std::string& program) {
    const std::filesystem::path folder = std::filesystem::path(program).parent_path();
    return (folder / SUITE_RENDER_PROCESS_RELATIVE).lexically_normal().string();
}

std::string RenderProcessProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without its own path (no /proc) the relative path stays, and starting it fails plainly.
    return RenderProcessProgramFor(error ? std::string() : self.string());
}

}  // namespace common::render
