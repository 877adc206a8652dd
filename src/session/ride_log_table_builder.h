#pragma once
// Fills a ride log table column by column: the reader's way into its storage, and the way to a
// table no file gives (numbers a reader refuses), for the code that must cope with any table.

#include <cstddef>

#include "session/ride_log_columns.h"
#include "session/ride_log_table.h"

namespace fenrola {

class LogColumnData;

class RideLogTableBuilder {
  public:
    explicit RideLogTableBuilder(RideLogTable& table) : t_(table) {}

    void AddColumn(LogColumnKind kind);
    LogColumnData& Data(std::size_t column);
    void EndRow() { ++t_.rows_; }

    // Overwrites one number field of a table, whatever it holds: NaN empties it.
    static void SetNumber(RideLogTable& table, std::size_t row, int column, double value);

  private:
    RideLogTable& t_;
};

}  // namespace fenrola
