// The accounts file: first start, the administrator entry, the merge after a
// game, a garbage file kept aside, and saves that survive SIGKILL.
#include "engine/accounts.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "common/json_reader.hpp"

namespace tv {
namespace {

namespace fs = std::filesystem;

class AccountsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tolvane_accounts_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string data_dir() const { return (dir_ / "tolvane_data").string(); }
  std::string path() const { return accounts_path(data_dir()); }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
};

TEST(HashPw, IsLowerCaseHexSha256OfTheBytes) {
  EXPECT_EQ(hash_pw("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hash_pw(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // UTF-8 bytes, not code points.
  EXPECT_EQ(hash_pw("contraseña").size(), 64u);
  EXPECT_NE(hash_pw("contraseña"), hash_pw("contrasena"));
}

TEST_F(AccountsFile, FirstStartCreatesTheDirectoryWithOnlyTheAdministrator) {
  std::ostringstream err;
  Record acc = load_accounts(path(), err);
  EXPECT_EQ(acc, Record::object());
  EXPECT_TRUE(ensure_admin(acc, "admin", "s3cret", path(), err));
  EXPECT_EQ(err.str(), "");
  auto stored = read_json_file(path());
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_EQ((*stored)["admin"]["password"], hash_pw("s3cret"));
  EXPECT_EQ((*stored)["admin"]["characters"], Record::array());
  // The password itself is nowhere in the file.
  EXPECT_EQ(slurp(path()).find("s3cret"), std::string::npos);
}

TEST_F(AccountsFile, ExistingAdministratorIsLeftAsItIs) {
  Record acc = {{"admin", {{"password", "old-digest"}, {"characters", Record::array()}}}};
  ASSERT_TRUE(save_accounts(path(), acc));
  const std::string before = slurp(path());
  std::ostringstream err;
  Record loaded = load_accounts(path(), err);
  EXPECT_FALSE(ensure_admin(loaded, "admin", "other", path(), err));
  EXPECT_EQ(loaded["admin"]["password"], "old-digest");
  EXPECT_EQ(slurp(path()), before);
}

TEST_F(AccountsFile, WritesTwoSpaceIndentAndUtf8AsItself) {
  Record acc = {{"ana", {{"password", "x"}, {"characters", {{{"name", "Ñandú"}}}}}}};
  ASSERT_TRUE(save_accounts(path(), acc));
  const std::string text = slurp(path());
  EXPECT_NE(text.find("\n  \"ana\": {\n    \"password\""), std::string::npos) << text;
  EXPECT_NE(text.find("Ñandú"), std::string::npos);
  EXPECT_EQ(text.find("\\u"), std::string::npos);
  std::ostringstream err;
  EXPECT_EQ(load_accounts(path(), err), acc);
}

TEST_F(AccountsFile, UnreadableContentIsKeptAsideUnchangedAndNeverOverwritten) {
  for (const std::string& garbage : {std::string("{\"admin\": {\"pass"), std::string("[1, 2, 3]"),
                                     std::string("\x01\x02 not json at all \xff")}) {
    fs::remove_all(dir_);
    fs::create_directories(data_dir());
    std::ofstream(path(), std::ios::binary) << garbage;
    std::ostringstream err;
    Record acc = load_accounts(path(), err);
    EXPECT_EQ(acc, Record::object());
    // One line on the error stream naming the copy.
    const std::string line = err.str();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_NE(line.find(".corrupt-"), std::string::npos) << line;
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(data_dir()))
      if (e.path().filename().string().rfind("accounts.json.corrupt-", 0) == 0)
        kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(slurp(kept[0]), garbage);
    // The program goes on: the administrator entry makes a fresh file.
    EXPECT_TRUE(ensure_admin(acc, "admin", "pw", path(), err));
    EXPECT_EQ(slurp(kept[0]), garbage);
    EXPECT_TRUE(read_json_file(path()));
  }
}

TEST(MergePlayedCharacter, FollowsTheAccountAndTheFirstSameNamedCharacter) {
  const Record base = {{"ana",
                        {{"password", "d"},
                         {"characters",
                          {{{"name", "Lia"}, {"level", 1}, {"only_stored", "keep"}},
                           {{"name", "Lia"}, {"level", 7}},
                           {{"name", "Bo"}, {"level", 2}}}}}}};
  const Record played = {{"name", "Lia"}, {"level", 3}, {"hp", 40}};

  Record acc = base;
  EXPECT_TRUE(merge_played_character(acc, "ana", played));
  const Record& first = acc["ana"]["characters"][0];
  EXPECT_EQ(first["level"], 3);
  EXPECT_EQ(first["hp"], 40);
  EXPECT_EQ(first["only_stored"], "keep");
  EXPECT_EQ(acc["ana"]["characters"][1]["level"], 7);
  EXPECT_EQ(acc["ana"]["characters"].size(), 3u);

  // An account that is not there: nothing changes, nothing to write.
  acc = base;
  EXPECT_FALSE(merge_played_character(acc, "zoe", played));
  EXPECT_EQ(acc, base);

  // No character of that name, or no `characters` key: still written, nothing added.
  acc = base;
  EXPECT_TRUE(merge_played_character(acc, "ana", Record{{"name", "Nadie"}, {"level", 9}}));
  EXPECT_EQ(acc, base);
  Record bare = {{"ana", {{"password", "d"}}}};
  EXPECT_TRUE(merge_played_character(bare, "ana", played));
  EXPECT_FALSE(bare["ana"].contains("characters"));
}

// A save that cannot be written (the disk is full, or the directory is not
// writable) fails with a reason and leaves the old file exactly as it was,
// with no temporary file behind. Each fault is made in a child process: a
// file-size limit stands for the full disk, and a root test drops to an
// unprivileged user so that permissions apply.
TEST_F(AccountsFile, FailedSaveKeepsTheOldFileAndSaysWhy) {
  enum Fault { DiskFull, ReadOnlyDir };
  for (Fault fault : {DiskFull, ReadOnlyDir}) {
    SCOPED_TRACE(fault == DiskFull ? "disk full" : "read-only directory");
    fs::remove_all(dir_);
    const Record old = {{"ana", {{"password", hash_pw("x")}}}};
    ASSERT_TRUE(save_accounts(path(), old));
    const std::string before = slurp(path());
    Record bigger = old;
    bigger["beto"] = {{"password", hash_pw("y")}, {"notes", std::string(100000, 'n')}};

    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipefd[0]);
      if (fault == DiskFull) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
      } else {
        ::chmod(data_dir().c_str(), 0555);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
      }
      std::string why;
      const bool saved = save_accounts(path(), bigger, &why);
      const ssize_t n = ::write(pipefd[1], why.data(), why.size());
      (void)n;
      ::_exit(saved ? 1 : 0);
    }
    ::close(pipefd[1]);
    std::string why;
    char buf[512];
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;)
      why.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    fs::permissions(data_dir(), fs::perms::owner_all, fs::perm_options::add);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(slurp(path()), before);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(data_dir())) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";
  }
}

// A child process saves the file in a loop; killing it at any instant leaves
// a file that parses and holds one complete version.
TEST_F(AccountsFile, SurvivesSigkillAtAnyInstant) {
  auto version = [](int n) {
    Record acc = Record::object();
    acc["n"] = n;
    // Large enough that a write takes several system calls' worth of bytes.
    acc["pad"] = std::string(20000 + n % 7 * 1000, static_cast<char>('a' + n % 26));
    return acc;
  };
  ASSERT_TRUE(save_accounts(path(), version(0)));
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> wait_us(0, 4000);
  int last_seen = 0;
  for (int round = 0; round < 300; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int n = last_seen + 1;; ++n) save_accounts(path(), version(n));
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(wait_us(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    auto got = read_json_file(path());
    ASSERT_TRUE(got) << "round " << round;
    ASSERT_TRUE(got->contains("n"));
    const int n = (*got)["n"].get<int>();
    ASSERT_GE(n, last_seen);
    ASSERT_EQ(*got, version(n)) << "round " << round;
    last_seen = n;
  }
}

}  // namespace
}  // namespace tv
