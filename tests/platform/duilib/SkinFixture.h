#pragma once
// A temporary folder per test (the test's HALVO_HOME) with helpers that write layout files
// and zip them with a password the way the build does (`zip -P`, ZipCrypto).

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ScratchHome.h"

extern char** environ;

namespace duitest {

class TempFolder {
public:
    const std::filesystem::path& Path() const { return home_.Root(); }

    void Write(const std::string& name, const std::string& content) const {
        std::filesystem::path file = path_ / "skin" / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    // Zips every file written so far into `archive` (inside the folder) with `password`.
    std::filesystem::path Zip(const std::string& archive, const std::string& password) const {
        std::filesystem::path out = path_ / archive;
        std::vector<std::string> args = {"zip", "-q", "-X", "-r"};
        if (!password.empty()) {
            args.push_back("-P");
            args.push_back(password);
        }
        args.push_back(out.string());
        args.push_back(".");
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, (path_ / "skin").c_str());
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, "zip", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "zip failed";
        return out;
    }

private:
    testsupport::ScratchHome home_;
    const std::filesystem::path& path_ = home_.Root();
};

}  // namespace duitest
