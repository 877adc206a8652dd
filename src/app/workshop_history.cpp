#include "app/workshop_history.h"

#include "history/history_event.h"

namespace fenrola {

WorkshopHistory::WorkshopHistory(PartContext context, const QString& folder, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      folder_(folder.isEmpty() ? HistoryFolder() : folder),
      writer_(std::make_unique<HistoryWriter>(folder_)) {}

WorkshopHistory::~WorkshopHistory() = default;

}  // namespace fenrola
