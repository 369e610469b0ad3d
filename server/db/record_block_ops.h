// Catalogue operations that store a block of records: passages collected from
// terminals, pending smart-card records and smart-card backups.
//
// A block is a run of records, each one length byte followed by that many characters.
// Every record of a block is stored with one call, and the block is committed as one
// transaction: a database error stores none of it (the caller sends it again). A last
// record cut short by the end of the block is logged and dropped.
#pragma once

#include <cstdint>
#include <string_view>

namespace vonel {

// The passage stores by block type: 0 sqlbloco_col_dam00_tcp, 23, 31 and 32
// sqlbloco_col_dam01_tcp, 36 sqlbloco_col_dam02_tcp, 99 sqlbloco_col_dam03_tcp; any
// other type stores nothing (and still commits). nTipo is 1 for a 45-character record,
// 2 for 60, 3 otherwise. 0, or -1 when the block could not be stored.
int32_t grava_bloco_col(int nt, int block_type, std::string_view block);

// sqlbloco_pend_smart_tcp2 per record, with `tipo` and the terminal address. 0 or -1.
int32_t grava_bloco_pend_smart(int nt, std::string_view block, int32_t tipo,
                               std::string_view end_ip);

// sqlbloco_backup_smart_tcp2 per record. 0 or -1.
int32_t grava_bloco_backup_smart(int nt, std::string_view block);

}  // namespace vonel
