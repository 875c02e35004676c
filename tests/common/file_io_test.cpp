#include "common/file_io.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/file_limits.h"
#include "tests/support/no_rename_or_link.h"

using oq::testing::g_link_error;
using oq::testing::g_rename_noreplace_error;

namespace fs = std::filesystem;

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_io_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    g_rename_noreplace_error = g_link_error = 0;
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
  static struct stat Stat(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
  }

  fs::path dir_;
};

TEST_F(FileIoTest, ReadingTakesRegularFilesWholeAndRefusesEverythingElse) {
  Put(dir_ / "a.txt", std::string("x\0y", 3));
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  std::string bytes = "left over";
  ASSERT_TRUE(common::ReadWholeFile(dir_ / "a.txt", bytes).ok());
  EXPECT_EQ(bytes, std::string("x\0y", 3));
  ASSERT_TRUE(common::ReadWholeFile("/proc/self/status", bytes).ok());  // size 0 in stat
  EXPECT_NE(bytes.find("Umask:"), std::string::npos);

  const std::pair<fs::path, std::string> refused[] = {
      {dir_ / "missing.txt", "No such file or directory"},
      {dir_, "Is a directory"},
      {dir_ / "pipe", "Not a regular file"},  // and it does not wait for a writer
      {"/dev/null", "Not a regular file"},
  };
  for (const auto& [path, why] : refused) {
    const common::ReadResult r = common::ReadWholeFile(path, bytes);
    EXPECT_FALSE(r.ok()) << path;
    EXPECT_EQ(common::ReadFailureReason(r), why) << path;
  }
}

TEST_F(FileIoTest, NewFileGetsTheUsualPermissions) {
  const mode_t mask = ::umask(027);
  const auto r = common::WriteFileReplacing(dir_ / "new.txt", std::string("a\0b", 3));
  ::umask(mask);
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_EQ(Read(dir_ / "new.txt"), std::string("a\0b", 3));
  EXPECT_EQ(Stat(dir_ / "new.txt").st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"new.txt"});
}

// The replacement keeps the old file's permissions, owner and group (here as the super-user,
// who may give files away: a file of another user stays that user's).
TEST_F(FileIoTest, ReplacingKeepsPermissionsOwnerAndGroup) {
  Put(dir_ / "song.txt", "old and longer text");
  ASSERT_EQ(::chmod((dir_ / "song.txt").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir_ / "song.txt").c_str(), 4242, 4343), 0);
  }
  const struct stat before = Stat(dir_ / "song.txt");
  const auto r = common::WriteFileReplacing(dir_ / "song.txt", "new");
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_EQ(Read(dir_ / "song.txt"), "new");
  const struct stat after = Stat(dir_ / "song.txt");
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not rewritten
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  if (root) {
    EXPECT_EQ(after.st_uid, 4242u);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"song.txt"});
}

// A file without write bits is refused as `cp` refuses it, even by a process that could
// replace it: the super-user, or anyone who may write the folder.
TEST_F(FileIoTest, WriteProtectedFilesAreRefused) {
  Put(dir_ / "kept.txt", "old");
  ASSERT_EQ(::chmod((dir_ / "kept.txt").c_str(), 0444), 0);
  const auto r = common::WriteFileReplacing(dir_ / "kept.txt", "new");
  EXPECT_EQ(r.error, common::SafeWriteError::Refused);
  EXPECT_EQ(common::WriteFailureReason(r), "Permission denied");
  EXPECT_EQ(Read(dir_ / "kept.txt"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"kept.txt"});
}

TEST_F(FileIoTest, SymbolicLinksAreFollowedAndStay) {
  fs::create_directory(dir_ / "real");
  Put(dir_ / "real" / "song.txt", "old");
  fs::create_symlink("real/song.txt", dir_ / "relative");
  fs::create_symlink("relative", dir_ / "chain");
  auto r = common::WriteFileReplacing(dir_ / "chain", "through two links");
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_EQ(r.target, (dir_ / "real" / "song.txt").string());
  EXPECT_TRUE(fs::is_symlink(dir_ / "chain"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "relative"));
  EXPECT_EQ(Read(dir_ / "real" / "song.txt"), "through two links");
}

// A loop and a link to nothing are refused and stay as they were, with the reason `cp` gives.
TEST_F(FileIoTest, LoopsAndDanglingLinksAreRefused) {
  fs::create_symlink("loop2", dir_ / "loop1");
  fs::create_symlink("loop1", dir_ / "loop2");
  fs::create_symlink("nowhere/fresh.txt", dir_ / "dangling");
  const std::pair<std::string, std::string> cases[] = {
      {"loop1", "Too many levels of symbolic links"},
      {"dangling", "Not writing through dangling symlink"},
  };
  for (const auto& [name, why] : cases) {
    const auto r = common::WriteFileReplacing(dir_ / name, "x");
    EXPECT_EQ(r.error, common::SafeWriteError::Refused) << name;
    EXPECT_EQ(common::WriteFailureReason(r), why) << name;
    EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
  }
  EXPECT_EQ(fs::read_symlink(dir_ / "dangling"), "nowhere/fresh.txt");
  EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "loop1", "loop2"}));
}

// A device or a named pipe is written where it is and stays what it is.
TEST_F(FileIoTest, DevicesAndPipesAreWrittenInPlace) {
  // As the super-user a fault here could replace the system's /dev/null, so the link then
  // names a null device of our own.
  fs::path null_device = "/dev/null";
  if (::geteuid() == 0) {
    null_device = dir_ / "own_null";
    ASSERT_EQ(::mknod(null_device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  }
  fs::create_symlink(null_device, dir_ / "null");
  auto r = common::WriteFileReplacing(dir_ / "null", "into the void");
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_TRUE(fs::is_symlink(dir_ / "null"));
  EXPECT_TRUE(S_ISCHR(Stat(null_device).st_mode));
  if (::geteuid() == 0) {  // a device node of our own: only the super-user may make one
    ASSERT_EQ(::mknod((dir_ / "node").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    r = common::WriteFileReplacing(dir_ / "node", "x");
    ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
    EXPECT_TRUE(S_ISCHR(Stat(dir_ / "node").st_mode));
  }

  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = Read(dir_ / "pipe"); });
  r = common::WriteFileReplacing(dir_ / "pipe", "through the pipe");
  reader.join();
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(S_ISFIFO(Stat(dir_ / "pipe").st_mode));
  for (const std::string& name : Names()) EXPECT_NE(name[0], '.') << name;
}

// Every failure keeps the old file byte for byte and cleans up after itself.
TEST_F(FileIoTest, FailuresLeaveTheOldFileIntact) {
  Put(dir_ / "song.txt", "old");
  {  // A full disk: the write stops after 10 bytes.
    oq::testing::FileSizeLimit limit(10);
    const auto r = common::WriteFileReplacing(dir_ / "song.txt", std::string(5000, 'x'));
    EXPECT_EQ(r.error, common::SafeWriteError::CannotWrite);
    EXPECT_EQ(r.error_number, EFBIG);
  }
  {  // A read-only folder.
    ::chmod(dir_.c_str(), 0555);
    oq::testing::ObeyPermissions obey;
    const auto r = common::WriteFileReplacing(dir_ / "song.txt", "new");
    EXPECT_EQ(r.error, common::SafeWriteError::CannotCreate);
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

// A file written piece by piece replaces the old one only when committed: until then, and when
// given up, the old file stays as it was and no temporary file is left. A name as long as a
// name may be still gets its temporary file.
TEST_F(FileIoTest, PiecesReplaceTheFileOnlyWhenCommitted) {
  const std::string name(255, 'n');
  Put(dir_ / name, "old");
  {
    common::ReplacingFile file;
    ASSERT_TRUE(file.Open(dir_ / name).ok());
    file.Write("new ");
    EXPECT_EQ(Read(dir_ / name), "old");
    EXPECT_EQ(Names().size(), 2u);  // the old file and the one being written
  }
  EXPECT_EQ(Read(dir_ / name), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{name});
  common::ReplacingFile file;
  ASSERT_TRUE(file.Open(dir_ / name).ok());
  file.Write("new ");
  file.Write("text");
  const auto r = file.Commit();
  ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
  EXPECT_EQ(Read(dir_ / name), "new text");
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

// A new file never replaces what appeared at its name meanwhile, whichever way the file system
// lets it be moved into place: no-replace rename, hard link, or neither.
TEST_F(FileIoTest, NewFilesReplaceNothingOnEveryFileSystem) {
  const std::pair<int, int> file_systems[] = {
      {0, 0}, {EINVAL, 0}, {ENOSYS, 0}, {ENOSYS, ENOSYS}, {EINVAL, EPERM},
      {EOPNOTSUPP, EOPNOTSUPP}, {EXDEV, EXDEV}, {ENOTSUP, EMLINK},
  };
  for (const auto& [rename_error, link_error] : file_systems) {
    SCOPED_TRACE(testing::Message() << "renameat2 " << rename_error << ", link " << link_error);
    g_rename_noreplace_error = rename_error;
    g_link_error = link_error;
    auto r = common::WriteFileReplacing(dir_ / "a.txt", "mine", common::WriteMode::CreateNew,
                                        common::SyncPolicy::ReplacedOnly);
    ASSERT_TRUE(r.ok()) << common::DescribeWriteFailure(r);
    EXPECT_EQ(Read(dir_ / "a.txt"), "mine");

    for (const auto mode : {common::WriteMode::CreateNew, common::WriteMode::Replace}) {
      common::ReplacingFile file;
      ASSERT_TRUE(file.Open(dir_ / "b.txt", mode).ok());
      file.Write("mine");
      Put(dir_ / "b.txt", "another program's");
      r = file.Commit(common::SyncPolicy::ReplacedOnly);
      EXPECT_EQ(r.error, common::SafeWriteError::Exists);
      EXPECT_EQ(Read(dir_ / "b.txt"), "another program's");
      fs::remove(dir_ / "b.txt");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
    fs::remove(dir_ / "a.txt");
  }
}

// The ending signals remove the temporary file being written and end the program by the
// signal; one that was ignored at the start stays ignored (a program run by nohup).
TEST_F(FileIoTest, EndingSignalsRemoveTheTemporaryFileAndIgnoredOnesStayIgnored) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      const int other = sig == SIGHUP ? SIGTERM : SIGHUP;
      std::signal(other, SIG_IGN);
      std::signal(sig, SIG_DFL);
      common::RemoveTemporariesOnEndingSignals();
      common::ReplacingFile file;
      if (!file.Open(dir_ / "out.txt").ok()) ::_exit(10);
      file.Write("half");
      ::raise(other);  // ignored: nothing happens
      ::raise(sig);
      ::_exit(11);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(Names().empty());
  }
}

}  // namespace
