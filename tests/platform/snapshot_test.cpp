// Where F12 puts its pictures: the pictures folder the desktop names, a
// folder of its own there, else the home directory; never the current one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/vm.h"
#include "platform/fake/fake.h"
#include "support/test_support.h"

namespace {

// Sets the variables for one test and puts back what was there.
class Environment {
 public:
  void Set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

TEST(SnapshotPlaceTest, PicturesFolderFromTheEnvironmentUserDirsOrHome) {
  struct Case {
    const char* what;
    const char* pictures;  // XDG_PICTURES_DIR; "@" the test's own folder
    const char* userDirs;  // contents of config/user-dirs.dirs, nullptr for none
    bool picturesIsAFile;  // home/Pictures is a plain file, so no folder can be made there
    const char* expected;  // under the test's home; "@" the test's own folder
  };
  const Case cases[] = {
      {"the variable", "@", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false, "@/pupalo/"},
      {"user-dirs.dirs under $HOME",
       nullptr, "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false,
       "Bilder/pupalo/"},
      {"an absolute path in user-dirs.dirs, quoted", nullptr,
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"@/my \\\"pics\\\"\"\n", false,
       "@/my \"pics\"/pupalo/"},
      {"a relative variable is no place", "pics", nullptr, false, "Pictures/pupalo/"},
      {"no user-dirs.dirs", nullptr, nullptr, false, "Pictures/pupalo/"},
      {"a line of another shape", nullptr, "XDG_PICTURES_DIR=$HOME/Bilder\n", false,
       "Pictures/pupalo/"},
      {"no folder can be made there: the home directory", nullptr, nullptr, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string home = MakeTempDir();  // ends in "/"
    const std::string own = MakeTempDir() + "place";
    auto resolve = [&](std::string text) {
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, own);
      return text;
    };
    Environment env;
    env.Set("HOME", home.substr(0, home.size() - 1));
    env.Set("XDG_CONFIG_HOME", home + "config");
    env.Set("XDG_PICTURES_DIR", c.pictures ? std::optional<std::string>(resolve(c.pictures))
                                           : std::nullopt);
    if (c.userDirs) {
      mkdir((home + "config").c_str(), 0700);
      WriteFile(home + "config/user-dirs.dirs", resolve(c.userDirs));
    }
    if (c.picturesIsAFile) WriteFile(home + "Pictures", "x");

    const std::string expected = c.expected[0] == '@' ? resolve(c.expected) : home + c.expected;
    EXPECT_EQ(VmSnapshotDirectory(), expected);
    EXPECT_TRUE(IsDirectory(expected)) << "the folder is made when missing";
  }
}

TEST(SnapshotPlaceTest, F12CountsUpInThePicturesFolderAndLeavesTheCurrentDirectory) {
  ResetAll();
  const std::string home = MakeTempDir();
  const std::string here = MakeTempDir();
  Environment env;
  env.Set("HOME", home.substr(0, home.size() - 1));
  env.Set("XDG_PICTURES_DIR", std::nullopt);
  env.Set("XDG_CONFIG_HOME", std::nullopt);
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(here.c_str()), 0);

  ASSERT_EQ(mkdir((home + "Pictures").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((home + "Pictures/pupalo").c_str(), 0700), 0);
  WriteFile(home + "Pictures/pupalo/pupalo001.png", "an earlier picture");
  std::string path;
  EXPECT_TRUE(VmWriteScreenFile(path));
  EXPECT_EQ(path, home + "Pictures/pupalo/pupalo002.png");
  EXPECT_EQ(ReadFile(path).substr(1, 3), "PNG");
  EXPECT_EQ(ReadFile(home + "Pictures/pupalo/pupalo001.png"), "an earlier picture");
  EXPECT_TRUE(VmWriteScreenFile(path));
  EXPECT_EQ(path, home + "Pictures/pupalo/pupalo003.png");
  EXPECT_FALSE(Exists(here + "pupalo001.png"));
  EXPECT_FALSE(Exists(here + "pupalo002.png"));

  ASSERT_EQ(chdir(old), 0);
  std::free(old);
}

}  // namespace
