/*
 * Splits a length-prefixed block into records and stores each record with its own call inside one
 * operation block for terminal nt. Records parses without copying, so its string_views point into
 * the caller's block, which must stay alive until storing ends. StoreAll runs the per-record store
 * function over all records, stops at the first failing status, and returns 0 when the operation
 * ran or the operation's result when it did not. The three public functions differ only in the
 * call they build for each record and in what they log.
 */
#include "server/db/record_block_ops.h"

#include <functional>
#include <string>
#include <vector>

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_ops.h"
#include "server/log/operator_log.h"

namespace vonel {

namespace {

std::vector<std::string_view> Records(const char* op, int nt, std::string_view block) {
  std::vector<std::string_view> records;
  size_t i = 0;
  while (i < block.size()) {
    // The length byte is read unsigned, so lengths run from 0 to 255. For example, bytes 03 'a'
    // 'b' 'c' 01 'x' give the records "abc" and "x".
    size_t length = static_cast<unsigned char>(block[i]);
    // A length that reaches past the end stops parsing. Records before it are still returned and
    // stored.
    if (i + 1 + length > block.size()) {
      LogLine("%s: registro incompleto no fim do bloco (%d de %d bytes), nt = %d", op,
              static_cast<int>(block.size() - i - 1), static_cast<int>(length), nt);
      break;
    }
    records.push_back(block.substr(i + 1, length));
    i += 1 + length;
  }
  return records;
}

const CallSpec* PassageStore(int block_type) {
  switch (block_type) {
    case 0:
      return &calls::sqlbloco_col_dam00_tcp;
    case 23:
    case 31:
    case 32:
      return &calls::sqlbloco_col_dam01_tcp;
    case 36:
      return &calls::sqlbloco_col_dam02_tcp;
    case 99:
      return &calls::sqlbloco_col_dam03_tcp;
  }
  return nullptr;
}

// Runs the per-record calls in one block (one transaction, see the operation's row).
int32_t StoreAll(const OperationSpec& op, int nt, const std::vector<std::string_view>& records,
                 const std::function<DbStatus(DbSession&, std::string_view)>& store) {
  OpOutcome out = RunOperation(op, nt, [&](DbSession& s) {
    for (std::string_view record : records) {
      DbStatus st = store(s, record);
      // Returning the first failing status ends the loop, so later records are not attempted in
      // this block.
      if (!st.ok()) return st;
    }
    return DbStatus{};
  });
  return out.ran ? 0 : out.result;
}

}  // namespace

int32_t grava_bloco_col(int nt, int block_type, std::string_view block) {
  // The lookup happens before parsing. An unknown type still parses the block and runs the
  // operation, but each record does nothing (see the check inside the lambda).
  const CallSpec* call_spec = PassageStore(block_type);
  std::vector<std::string_view> records = Records("grava_bloco_col", nt, block);
  return StoreAll(ops::grava_bloco_col, nt, records, [&](DbSession& s, std::string_view record) {
    if (call_spec == nullptr) return DbStatus{};
    // The copy gives LogLine's %s a null-terminated string, which a string_view does not
    // guarantee.
    std::string text(record);
    LogLine("DAM = %s", text.c_str());
    LogLine("Tam = %d", static_cast<int>(record.size()));
    Call c(*call_spec);
    c.Set("cReg", record);
    // nTipo comes from the record length alone: 45 gives 1, 60 gives 2, and 50, for example, gives
    // 3.
    c.Set("nTipo", record.size() == 45 ? 1 : record.size() == 60 ? 2 : 3);
    return c.Run(s);
  });
}

int32_t grava_bloco_pend_smart(int nt, std::string_view block, int32_t tipo,
                               std::string_view end_ip) {
  std::vector<std::string_view> records = Records("grava_bloco_pend_smart", nt, block);
  return StoreAll(ops::grava_bloco_pend_smart, nt, records,
                  [&](DbSession& s, std::string_view record) {
                    Call c(calls::sqlbloco_pend_smart_tcp2);
                    c.Set("cReg", record);
                    c.Set("nTip", tipo);
                    c.Set("cEndIp", end_ip);
                    return c.Run(s);
                  });
}

int32_t grava_bloco_backup_smart(int nt, std::string_view block) {
  std::vector<std::string_view> records = Records("grava_bloco_backup_smart", nt, block);
  return StoreAll(ops::grava_bloco_backup_smart, nt, records,
                  [&](DbSession& s, std::string_view record) {
                    std::string text(record);
                    LogLine("backup = %s", text.c_str());
                    LogLine("TAm reg back = %d", static_cast<int>(record.size()));
                    Call c(calls::sqlbloco_backup_smart_tcp2);
                    c.Set("cReg", record);
                    return c.Run(s);
                  });
}

}  // namespace vonel
