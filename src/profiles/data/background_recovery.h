#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

class ProfileStore;

// Undoes the data operations an earlier run was cut off in (see DataRecovery): the part that reads and changes the
// store runs at the call, the removal of large unfinished copies in the background. done is called on context's
// thread with what the user should be told, the sentences joined by spaces (empty when nothing was cut off): at once
// when nothing is left to remove, else once the removals are over.
void recoverDataOperationsInBackground(ProfileStore& store, const QString& folder, QObject* context,
                                       std::function<void(const QString& recovered)> done);

} // namespace quorvel
