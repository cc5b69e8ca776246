#include "kestawel/startup.h"

#include "common/core/win_sub.h"
#include "kestawel/launch.h"
#include "kestawel/settings.h"
#include "kestawel/texts.h"
#include "platform/io_error.h"
#include "platform/process.h"
#include "platform/profile_file.h"

namespace kestawel {

Launcher Startup(const std::vector<std::string>& args, const std::string& currentDir,
                 const std::string& ownName, const std::string& programExt) {
    Launcher l;
    l.startDir = common::AddBackslash(currentDir);
    l.iniName = IniFileName(l.startDir, ownName);
    // The settings come with the folder; a link there could make them someone else's file.
    platform::ProfileFile ini(l.iniName, platform::ProfileLinks::Refuse);
    // The file is read once and every key taken from that reading (an update that is never
    // committed writes nothing). A file that cannot be read gives the defaults key by key.
    struct ReadOnce {
        explicit ReadOnce(platform::ProfileFile& file) : ini(file) {
            try {
                ini.BeginUpdate();
            } catch (const platform::InOutError&) {
            }
        }
        ~ReadOnce() {
            if (ini.Updating()) ini.CancelUpdate();
        }
        platform::ProfileFile& ini;
    } readOnce(ini);

    if (!args.empty()) {
        if (const auto missing = ApplyArguments(args, l.options, programExt)) {
            l.stop = Launcher::Stop::ResponseFileNotFound;
            l.message = *missing + Text(kNotFound, l.options.langIndex);
            return l;
        }
    } else {
        ReadConfig(ini, l.options);
    }
    if (l.options.progFile.empty()) {
        l.stop = Launcher::Stop::Usage;
        l.message = UsageBoxText(l.options.langIndex);
        return l;
    }
    const std::string program = ResolveProgram(l.options.progFile);
    if (program.empty()) {
        l.stop = Launcher::Stop::ProgramNotFound;
        l.message = l.options.progFile + Text(kNotFound, l.options.langIndex);
        return l;
    }
    // Told now, before a file name is asked for in vain.
    if (const int problem = platform::StartProblem(program)) {
        l.stop = Launcher::Stop::ProgramCannotStart;
        l.message = CannotStartText(l.options.progFile, problem, l.options.langIndex);
        return l;
    }
    l.sectName = SectionName(l.options.progFile);
    l.lastFileName = ini.ReadString(l.sectName, "LastFile", "");
    l.filter = ComposeFilterList(ini, l.sectName, l.options.defExt, l.options.langIndex);
    return l;
}

}  // namespace kestawel
