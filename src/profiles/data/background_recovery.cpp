#include "profiles/data/background_recovery.h"

#include "platform/background.h"
#include "profiles/data/operation_recovery.h"

#include <memory>

namespace quorvel {

void recoverDataOperationsInBackground(ProfileStore& store, const QString& folder, QObject* context,
                                       std::function<void(const QString& recovered)> done) {
    auto recovery = std::make_shared<DataRecovery>(store, folder);
    if (!recovery->hasRemovals()) {
        done(recovery->notices().join(u' '));
        return;
    }
    // A removal cut off by the app's end is taken up again by the next start: the record of its copy stays until the
    // copy is gone.
    runInPoolThenAlways(
        abandonablePool(), context, [recovery] { recovery->removeUnfinishedCopies(); },
        [recovery, done = std::move(done)] { done(recovery->notices().join(u' ')); });
}

} // namespace quorvel
