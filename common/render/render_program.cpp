/*
 * Finds executables by path alone: a render process beside the running program wins, else the
 * build-time relative path from that program's folder is returned without checking that it exists.
 */
#include "common/render/render_program.h"

#include <filesystem>
#include <system_error>

namespace common::render {

namespace {

constexpr const char* kRenderProcess = "render-process";

}  // namespace

std::string RenderProcessProgramFor(const std::string& program) {
    const std::filesystem::path folder = std::filesystem::path(program).parent_path();
    std::error_code error;
    // An empty folder would turn this into a lookup in the working directory, so it goes to the
    // fallback; the error_code overload keeps a failed lookup from throwing.
    if (!folder.empty() && std::filesystem::is_regular_file(folder / kRenderProcess, error))
        return (folder / kRenderProcess).lexically_normal().string();
    return (folder / SUITE_RENDER_PROCESS_RELATIVE).lexically_normal().string();
}

std::string RenderProcessProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without its own path (no /proc) the relative path stays, and starting it fails plainly.
    return RenderProcessProgramFor(error ? std::string() : self.string());
}

std::string PrivateProgram(const std::string& name) {
    return std::filesystem::path(RenderProcessProgram()).replace_filename(name).string();
}

}  // namespace common::render
