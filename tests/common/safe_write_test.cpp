#include "common/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/file_limits.h"

namespace fs = std::filesystem;

namespace {

class SafeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/safe_write_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  // Every name in the folder: a failed or finished write leaves no temporary file behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static unsigned Mode(const fs::path& p) {
    struct stat st;
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
  }

  fs::path dir_;
};

TEST_F(SafeWriteTest, NewFileGetsTheUsualPermissions) {
  const mode_t mask = ::umask(022);
  const auto r = common::WriteFileReplacing(dir_ / "new.txt", std::string("a\0b", 3));
  ::umask(mask);
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_EQ(Read(dir_ / "new.txt"), std::string("a\0b", 3));
  EXPECT_EQ(Mode(dir_ / "new.txt"), 0644u);
  EXPECT_EQ(Names(), std::vector<std::string>{"new.txt"});
}

TEST_F(SafeWriteTest, ReplacingKeepsPermissionsAndLeavesNoTemporaryFile) {
  Put(dir_ / "song.txt", "old and longer text");
  ::chmod((dir_ / "song.txt").c_str(), 0640);
  const auto r = common::WriteFileReplacing(dir_ / "song.txt", "new");
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_EQ(Read(dir_ / "song.txt"), "new");
  EXPECT_EQ(Mode(dir_ / "song.txt"), 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"song.txt"});
}

TEST_F(SafeWriteTest, SymbolicLinksAreFollowedAndStay) {
  fs::create_directory(dir_ / "real");
  Put(dir_ / "real" / "song.txt", "old");
  fs::create_symlink("real/song.txt", dir_ / "relative");
  fs::create_symlink("relative", dir_ / "chain");
  fs::create_symlink(dir_ / "real" / "fresh.txt", dir_ / "dangling");

  auto r = common::WriteFileReplacing(dir_ / "chain", "through two links");
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_EQ(r.target, (dir_ / "real" / "song.txt").string());
  EXPECT_TRUE(fs::is_symlink(dir_ / "chain"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "relative"));
  EXPECT_EQ(Read(dir_ / "real" / "song.txt"), "through two links");

  // A link to a file that does not exist yet creates that file.
  r = common::WriteFileReplacing(dir_ / "dangling", "made");
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(Read(dir_ / "real" / "fresh.txt"), "made");

  fs::create_symlink("loop", dir_ / "loop");
  r = common::WriteFileReplacing(dir_ / "loop", "x");
  EXPECT_EQ(r.error, common::SafeWriteError::CannotCreate);
  EXPECT_EQ(r.error_number, ELOOP);
}

// Every failure keeps the old file byte for byte and cleans up after itself.
TEST_F(SafeWriteTest, FailuresLeaveTheOldFileIntact) {
  Put(dir_ / "song.txt", "old");

  {  // A full disk: the write stops after 10 bytes.
    oq::testing::FileSizeLimit limit(10);
    const auto r = common::WriteFileReplacing(dir_ / "song.txt", std::string(5000, 'x'));
    EXPECT_EQ(r.error, common::SafeWriteError::CannotWrite);
    EXPECT_EQ(r.error_number, EFBIG);
  }
  EXPECT_EQ(Read(dir_ / "song.txt"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"song.txt"});

  {  // A read-only folder.
    ::chmod(dir_.c_str(), 0555);
    oq::testing::ObeyPermissions obey;
    const auto r = common::WriteFileReplacing(dir_ / "song.txt", "new");
    EXPECT_EQ(r.error, common::SafeWriteError::CannotCreate);
    EXPECT_EQ(r.error_number, EACCES);
    EXPECT_EQ(common::DescribeWriteFailure(r),
              "cannot create a file in " + dir_.string() + ": Permission denied");
  }
  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(Read(dir_ / "song.txt"), "old");

  // A folder in the way, and a folder that does not exist.
  fs::create_directory(dir_ / "folder");
  EXPECT_EQ(common::WriteFileReplacing(dir_ / "folder", "x").error,
            common::SafeWriteError::NotAFile);
  const auto r = common::WriteFileReplacing(dir_ / "missing" / "a.txt", "x");
  EXPECT_EQ(r.error, common::SafeWriteError::CannotCreate);
  EXPECT_EQ(r.error_number, ENOENT);
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "song.txt"}));
}

}  // namespace

namespace {

// A file written piece by piece replaces the old one only when committed: until then, and when
// given up, the old file stays as it was and no temporary file is left.
TEST_F(SafeWriteTest, PiecesReplaceTheFileOnlyWhenCommitted) {
  Put(dir_ / "out.txt", "old");
  {
    common::ReplacingFile file;
    ASSERT_TRUE(file.Open(dir_ / "out.txt").ok());
    file.Write("new ");
    EXPECT_EQ(Read(dir_ / "out.txt"), "old");
    EXPECT_EQ(Names().size(), 2u);  // the old file and the one being written
  }
  EXPECT_EQ(Read(dir_ / "out.txt"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
  common::ReplacingFile file;
  ASSERT_TRUE(file.Open(dir_ / "out.txt").ok());
  file.Write("new ");
  file.Write("text");
  const auto r = file.Commit();
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_EQ(Read(dir_ / "out.txt"), "new text");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
  // A folder is no file to replace.
  fs::create_directory(dir_ / "folder");
  EXPECT_EQ(common::ReplacingFile().Open(dir_ / "folder").error, common::SafeWriteError::NotAFile);
}

}  // namespace
