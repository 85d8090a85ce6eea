// Holds an exclusive lock on an SQLite database for a while, as another
// program of the family writing a long change would:
//   korvo_sqlite_lock_holder <database> <milliseconds>
// Prints "locked" once the lock is held; exits 0 after releasing it.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvo_sqlite_lock_holder <database> <milliseconds>\n");
    return 2;
  }
  sqlite3* database = nullptr;
  if (sqlite3_open_v2(argv[1], &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(database));
    sqlite3_close(database);
    return 1;
  }
  sqlite3_busy_timeout(database, 10000);
  if (sqlite3_exec(database, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "lock: %s\n", sqlite3_errmsg(database));
    sqlite3_close(database);
    return 1;
  }
  std::puts("locked");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[2])));
  sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(database);
  return 0;
}
