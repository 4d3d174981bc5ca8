/*
 * Turns termination signals into quitRequested emissions from the Qt event loop. The handler only
 * writes the signal's number to a non-blocking pipe whose read end a socket notifier watches, so
 * slots run outside signal context. The write end is shared through one file-wide variable, so
 * only one instance at a time can receive signals.
 */
#include "platform/quit_signals.h"

#include "platform/error.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {
namespace {

// Where the handler writes; -1 while no instance exists.
volatile sig_atomic_t writeFd = -1;

void onSignal(int signal) {
    // write() may change errno under the code the signal interrupted.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a request; losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(writeFd, &number, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Error(0,
                    QStringLiteral("Couldn't watch for quit signals: ") + QString::fromLocal8Bit(std::strerror(errno)));
    m_readEnd.reset(ends[0]);
    m_writeEnd.reset(ends[1]);
    // Set before the handlers go in, so that the first signal finds an open pipe.
    writeFd = m_writeEnd.get();

    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::readPending);

    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_formerTerm);
    ::sigaction(SIGINT, &action, &m_formerInt);
    ::sigaction(SIGHUP, nullptr, &m_formerHup);
    // A SIGHUP that is already ignored, as under nohup, stays ignored.
    if (m_formerHup.sa_handler != SIG_IGN)
        ::sigaction(SIGHUP, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    ::sigaction(SIGTERM, &m_formerTerm, nullptr);
    ::sigaction(SIGINT, &m_formerInt, nullptr);
    ::sigaction(SIGHUP, &m_formerHup, nullptr);
    // Cleared only after the former handlers are back, since onSignal writes to it.
    writeFd = -1;
}

void QuitSignals::readPending() {
    unsigned char number;
    while (::read(m_readEnd.get(), &number, 1) == 1)
        emit quitRequested(number);
}

} // namespace quorvel
