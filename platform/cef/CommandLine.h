#pragma once
// The runtime's command line: the program, its switches ("--name" or "--name=value"; names
// are kept in lower case, without their leading dashes) and its other arguments. The global
// one is made from the process's command line when the runtime starts, passed to the
// application for changes, and read-only from then on; the runtime's network follows its
// "proxy-server" and "no-proxy-server" switches. Not thread-safe while it is changed.

#include <map>
#include <vector>

#include "cef/RefCounting.h"
#include "cef/String.h"

class CefCommandLine : public virtual CefBaseRefCounted {
public:
    using ArgumentList = std::vector<CefString>;
    using SwitchMap = std::map<CefString, CefString>;

    static CefRefPtr<CefCommandLine> CreateCommandLine();
    // The command line of the running runtime; null before CefInitialize.
    static CefRefPtr<CefCommandLine> GetGlobalCommandLine();

    // Parses a Windows-quoted command line, program first.
    void InitFromString(const CefString& commandLine);

    bool IsValid() const { return true; }
    bool IsReadOnly() const { return readOnly_; }

    // "program --a --b=value arg", values and arguments quoted where they hold spaces.
    CefString GetCommandLineString() const;
    CefString GetProgram() const { return program_; }

    bool HasSwitches() const { return !switches_.empty(); }
    bool HasSwitch(const CefString& name) const;
    CefString GetSwitchValue(const CefString& name) const;
    void GetSwitches(SwitchMap& switches) const { switches = switches_; }
    void AppendSwitch(const CefString& name);
    void AppendSwitchWithValue(const CefString& name, const CefString& value);

    bool HasArguments() const { return !arguments_.empty(); }
    void GetArguments(ArgumentList& arguments) const { arguments = arguments_; }
    void AppendArgument(const CefString& argument);

    // The runtime's: no change after the application had its turn.
    void SetReadOnly() { readOnly_ = true; }

private:
    CefString program_;
    SwitchMap switches_;
    std::vector<CefString> switchOrder_;
    ArgumentList arguments_;
    bool readOnly_ = false;

    IMPLEMENT_REFCOUNTING(CefCommandLine);
};
