#pragma once

#include "engine/TSync.h"

#include <memory>
#include <utility>

namespace vantle {

/// One run window for one interactive run. The runner makes it on the user-interface thread,
/// loads the task and prepares the folders through its engine, shows it and then destroys it.
class IRunWindow {
public:
    virtual ~IRunWindow() = default;
    /// The window's own engine.
    virtual TSync& engine() = 0;
    /// Arms the run and shows the window modally; returns when the user has closed it.
    virtual void showRun() = 0;
};

/// Makes the run windows of interactive runs; the window side implements it.
class IRunWindowFactory {
public:
    virtual ~IRunWindowFactory() = default;
    virtual std::unique_ptr<IRunWindow> createRunWindow(EngineContext context) = 0;
};

/// The factory for a window class that has a constructor taking an EngineContext, `engine()`,
/// `ArmRun()` and `exec()` — the run window. The template is instantiated where the window is
/// known, so this header needs no widgets.
template <class Window>
class RunWindowFactoryOf final : public IRunWindowFactory {
public:
    std::unique_ptr<IRunWindow> createRunWindow(EngineContext context) override
    {
        return std::make_unique<Adapter>(std::move(context));
    }

private:
    class Adapter final : public IRunWindow {
    public:
        explicit Adapter(EngineContext context) : m_window(std::move(context)) {}
        TSync& engine() override { return m_window.engine(); }
        void showRun() override
        {
            m_window.ArmRun();
            m_window.exec();
        }

    private:
        Window m_window;
    };
};

}  // namespace vantle
