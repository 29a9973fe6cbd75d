#pragma once
#include <windows.h>

#include <memory>

#include "../filelist/file_list.h"
#include "../packing/event_pacer.h"
#include "../packing/save_dialog.h"
#include "../packing/stop_request.h"
#include "../packing/taskbar_job_view.h"
#include "../packing/tool_payload.h"
#include "../packing/win32/destination_dialog.h"
#include "../services/accessible_names.h"
#include "../services/file_operations.h"
#include "../services/process_operations.h"
#include "../services/taskbar_progress.h"
#include "../services/win32/acc_prop_names.h"
#include "../services/win32/taskbar_button.h"
#include "../services/win32/win32_file_operations.h"
#include "../services/win32/win32_process_operations.h"
#include "control_job_view.h"
#include "dialog_window.h"
#include "job_tips.h"
#include "list_box.h"
#include "progress_bar.h"
#include "push_button.h"
#include "shop_link.h"

// What the window's handlers act on beyond its own controls. Anything left
// empty is the real thing: the window's DestinationDialog, the Win32 file
// and process operations, the embedded tool, OpenURL, the system's
// accessibility annotation and the window's taskbar button.
struct MainWindowServices {
    SaveDialog* saveDialog = nullptr;
    FileOperations* files = nullptr;
    ProcessOperations* processes = nullptr;
    const ToolPayload* payload = nullptr;
    ShopLink::AddressOpener openAddress;
    AccessibleNames* names = nullptr;
    TaskbarProgress* taskbar = nullptr;
};

// The program's state for the life of the process: the window, its six
// controls, the file list and the destination dialog.
class MainWindow {
public:
    MainWindow();
    explicit MainWindow(MainWindowServices services);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    // The handle of the program's own module, where the template and the
    // icon are.
    void takeModuleInstance();
    // Creates the window from template 1000 and runs it until it is closed.
    INT_PTR runMainWindow();
    // Releases the window and all it works with, each part before those it
    // uses. Runs once.
    void shutDown();

    HWND windowHandle() const;
    const FileList& fileList() const { return parts_->fileList; }

private:
    void onMainWindowCreated(HWND window);
    void bindControls(HWND window);
    void wireEvents();
    void wireKeys();
    void onWindowKey(int virtualKey, int keyFlags);
    void pasteFiles();
    void deleteSelectedRow();
    void deleteAllRows();
    // The reasons of the last job follow the rows left.
    void afterRowsDeleted(bool nothingLeft);
    void endJobForSessionEnd();
    void centreWindow();
    void nameControls();
    void startPacking();

    // Everything the window works with, made with it and released at once.
    // Declared so that each part comes after what it uses: they are
    // destroyed in the reverse order, so nothing outlives a part it holds.
    struct Parts {
        Parts(MainWindowServices& services, const StopRequest& stop);

        Win32FileOperations fileOperations;
        AccPropNames accPropNames;
        TaskbarButton taskbarButton;
        PushButton deleteSelectedButton;
        PushButton deleteAllButton;
        PushButton startPackingButton;
        ListBox fileListBox;
        ProgressBar progressBar;
        ShopLink shopLink;
        JobTips jobTips;
        FileList fileList;  // its rows are the list box's
        DestinationDialog destinationDialog;
        // How a packing job reaches the controls and the system.
        ControlJobView jobView;
        // What a job shows, on the window and on its taskbar button.
        TaskbarJobView shownJob;
        Win32ProcessOperations processOperations;
        // Events dispatched while many rows are added.
        EventPacer rowsPacer;
        // Last, so that it goes first: while its handle lives, a message may
        // reach handlers that use any of the rest.
        DialogWindow window;
    };

    HINSTANCE instance_ = nullptr;
    // Escape asks the running job to stop.
    StopRequest stop_;
    MainWindowServices services_;
    std::unique_ptr<Parts> parts_;
};
