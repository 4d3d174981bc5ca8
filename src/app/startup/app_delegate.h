#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace quorvel {

// The calls the app makes once launching has finished, each into a shared object, in the order they run.
struct StartupSteps {
    // The data folder and the folders of the generated scripts become the owner's alone, before anything is
    // written into them.
    std::function<void()> securePrivateFolders;
    // Undoes the data operations (import, duplicate, replace) that an earlier run was cut off in, before anything
    // can open their profiles, and calls done on the main thread with what the user should be told about it (empty
    // when nothing was cut off). A large unfinished copy is removed in the background meanwhile, while the app
    // answers. Only the running instance does it, so it never undoes another instance's operation under way.
    std::function<void(std::function<void(const QString& recovered)> done)> recoverDataOperations;
    // Regular app with a Dock icon, or menu bar only, from the "Show in Dock" switch.
    std::function<void()> applyActivationPolicy;
    // What a launcher write cut off at the last end left behind is put right, before the engine's first refresh
    // brings the Dock's tiles in step with the launchers.
    std::function<void()> repairLaunchers;
    std::function<void()> startEngine;
    // Does nothing while sync is off.
    std::function<void()> startSync;
    // Turns the global hot keys on or off from the shortcuts switch.
    std::function<void()> applyHotKeys;
    // Creating the update manager starts the updater when the build configured one.
    std::function<void()> createUpdateManager;
    // The engine has written them once already; this writes them again with the store as it is now.
    std::function<void()> syncShellWrappers;
};

// What the desktop keeps of the app (its entries for links, the menu and login), brought up to date once the start-up
// task has run: nothing of it is needed for the app to come up, and an icon to be made for the menu takes a while.
struct DesktopEntrySteps {
    // This bundle becomes the handler of the app's own links when another one is, so launchers reach the app after
    // it was moved.
    std::function<void()> claimAppLinks;
    // While launch at login is on, the login item starts this app where it now runs.
    std::function<void()> renewLoginItem;
};

struct AppDelegateServices {
    StartupSteps startup;
    DesktopEntrySteps desktopEntries;
    // Hands one link to the engine, which decides by its scheme.
    std::function<void(const QString& url)> handleURL;
    // Brings the app's main window to the front: the user started the app again without a link.
    std::function<void()> reopen;
    std::function<bool()> quitProfilesWithApp;
    std::function<void()> quitAllProfiles;
    // Whether a long copy of profile data runs; the app waits for it before it ends.
    std::function<bool()> copyRunning;
    // A quit waits for that copy: from now on a later start waits for this process to end and then runs as the app,
    // rather than hand its links to an app that is about to end.
    std::function<void()> stopTakingHandOvers;
    // Tells the user something in the main window's notice, bringing the window up: why the app has not ended yet,
    // or what the start-up undid.
    std::function<void(const QString& message)> announce;
    // Ends the event loop, after which the app exits.
    std::function<void()> terminate;
};

// What the app does at the moments of its life: the start-up task once launching has finished, the links it is
// given, and its end. Everything it does is a call into the shared objects. Closing the last window never quits the
// app: only an explicit quit (the menu's Quit, SIGTERM, SIGINT, SIGHUP) ends it.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(AppDelegateServices services, QObject* parent = nullptr);

    // Queues the start-up task on the main thread and returns at once. The task runs every step, in order, and
    // never stops early: each step handles its own failures. The steps after the recovery of cut-off data operations
    // run once it is over, the loop running meanwhile. What it found is announced last, so that no notice of a later
    // step takes its place. The task then hands over the links that waited for it and queues the desktop entries'
    // steps behind whatever the loop already holds (the menu-bar item's first showing, links given at start).
    void applicationDidFinishLaunching();
    // Queues one task on the main thread that hands the links to the engine one after another in the given order,
    // and returns at once. Links that come while the start-up task waits for the recovery are kept, in their order,
    // until it has started the engine; links queued after the task are handled after it.
    void openURLs(const QStringList& urls);
    // What a later start of the app handed over: its links, or none when the user simply started the app again,
    // which shows the main window (without a tray it is the only way back once that window was closed). While the
    // recovery runs, both wait for it: the window would show the data as it was before.
    void handOver(const QStringList& arguments);
    // Every request to end the app comes here. While a copy of profile data runs, the app says it will quit once
    // the copy has finished and waits for it: a replacement that failed is rolled back on the main thread after
    // the copy, and ending before that would leave the profile's data moved aside.
    void requestQuit();
    // Runs at once, on the main thread, just before the app exits: asks every running profile to quit when the
    // user switched that on.
    void applicationWillTerminate();

    // How often a quit that waits looks whether the copy has finished.
    static constexpr int copyCheckMs = 200;

signals:
    // The start-up task has run its steps on the main thread, or set the recovery going and left the loop free while
    // it runs: from now on a later start's hand-over is answered at once.
    void readyForHandOvers();

private:
    void finishStartup(const QString& recovered);
    void handleURLs(const QStringList& urls);
    void quitOnceCopied();

    AppDelegateServices m_services;
    bool m_quitWaiting = false;
    // From the start of the recovery to the end of the start-up task: links, and a start without any, are kept for
    // later.
    bool m_recovering = false;
    QStringList m_keptLinks;
    bool m_reopenKept = false;
};

} // namespace quorvel
