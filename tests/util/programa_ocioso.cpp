// A stand-in for a companion program in tests: started without arguments, it
// just waits, so that tests can find, end, replace and restart it.
#include <chrono>
#include <thread>

int main() {
  std::this_thread::sleep_for(std::chrono::seconds(60));
  return 0;
}
