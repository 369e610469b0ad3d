/*
 * Keeps the blocking-list mode in an atomic and the two descriptions in a never-freed Store under
 * its mutex, so any thread may read them. LoadBlockingInfo stores the descriptions only when both
 * ler_info_bloq calls return 1 or more. Otherwise it sets the mode to 0 and keeps the previous
 * descriptions.
 */
#include "server/link/blocking_info.h"

#include <atomic>
#include <mutex>

#include "server/db/terminal_ops.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

std::atomic<int> mode{0};

struct Store {
  std::mutex mu;
  BlockingDescriptions descriptions;  // guarded by mu
};

Store& S() {
  static Store* store = new Store;  // never destroyed: terminal threads run until exit
  return *store;
}

}  // namespace

void SetBlockingListMode(int m) { mode.store(m); }
int BlockingListMode() { return mode.load(); }

BlockingDescriptions GetBlockingDescriptions() {
  std::lock_guard<std::mutex> lock(S().mu);
  // Returns a copy made under the lock.
  return S().descriptions;
}

void LoadBlockingInfo(int nt) {
  LogLine("Vou ler informacoes de bloqueios ");
  std::string sad, tipo;
  int32_t r_sad = ler_info_bloq(nt, "SAD", &sad);
  int32_t r_tipo = ler_info_bloq(nt, "TIPO", &tipo);
  if (r_sad < 1 || r_tipo < 1) {
    mode.store(0);
    return;
  }
  std::lock_guard<std::mutex> lock(S().mu);
  S().descriptions.sad = sad;
  S().descriptions.tipo = tipo;
}

}  // namespace vonel
