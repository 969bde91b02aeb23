#pragma once
// The program's windows, one after the other: the login window, then the main window,
// again and again, each run modally on the main thread and each choosing by its close
// code what comes next (core/CloseCodes.h). On the first pass a stored local user signs in
// without the login window. Main thread only.

class ShutdownSignals;

class WindowLoop {
public:
    WindowLoop(int linkMode, ShutdownSignals& signals);

    // Runs until a close code ends it (18 quit, 225 install the update, 227 restart).
    void Run();

    // The close code of the window that closed last; -1 before any closed. Read also after
    // Run left by an exception.
    int LastCloseCode() const { return closeCode_; }

private:
    bool SignInFromStore();
    void RunLoginWindow();
    void RunMainWindow(bool joinViewRequested);

    int closeCode_ = -1;
    int linkMode_;
    bool firstPassDone_ = false;
    ShutdownSignals& signals_;
};
