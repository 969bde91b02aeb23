#pragma once
// A temporary folder per test with helpers that write layout files and zip them with a
// password the way the build does (`zip -P`, ZipCrypto).

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace duitest {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvo-duilib-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) {
            path_ = buffer.data();
        }
        setenv("HALVO_HOME", path_.c_str(), 1);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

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
    std::filesystem::path path_;
};

}  // namespace duitest
