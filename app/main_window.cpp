#include "main_window.h"

#include "../packing/clean_up.h"
#include "../packing/pack_job.h"
#include "../resources/resource_ids.h"
#include "../services/win32/clipboard_files.h"
#include "../services/win32/com_apartment.h"
#include "../services/win32/open_url.h"
#include "../services/window_texts.h"
#include "key_presses.h"
#include "window_geometry.h"

namespace {

void openInBrowser(const std::string& address) { OpenURL(address); }

// Posted by the thread that read the clipboard: lParam carries its paths.
const UINT kFilesPastedMessage = WM_APP + 1;

}  // namespace

MainWindow::MainWindow() : MainWindow(MainWindowServices()) {}

// The services left empty are the parts' own: the opener and the taskbar are
// used only here, the rest filled in for the handlers.
MainWindow::Parts::Parts(MainWindowServices& services, const StopRequest& stop)
    : shopLink(services.openAddress ? services.openAddress : openInBrowser), fileList(fileListBox),
      jobView(deleteSelectedButton, deleteAllButton, startPackingButton, progressBar, fileListBox, jobTips),
      shownJob(jobView, services.taskbar ? *services.taskbar : taskbarButton),
      // Closing the window ends a job's wait for another instance: that
      // instance's job may take hours. So does a request to stop.
      processOperations([this, &stop] { return window.closeRequested() || stop.requested(); }),
      rowsPacer(services.processes ? *services.processes : processOperations) {
    if (!services.saveDialog) services.saveDialog = &destinationDialog;
    if (!services.files) services.files = &fileOperations;
    if (!services.processes) services.processes = &processOperations;
    if (!services.payload) services.payload = &kToolPayload;
    if (!services.names) services.names = &accPropNames;
}

MainWindow::MainWindow(MainWindowServices services)
    : services_(std::move(services)), parts_(std::make_unique<Parts>(services_, stop_)) {}

MainWindow::~MainWindow() { shutDown(); }

void MainWindow::takeModuleInstance() { instance_ = GetModuleHandleA(nullptr); }

INT_PTR MainWindow::runMainWindow() {
    if (!parts_) return -1;
    ComApartment apartment;
    const INT_PTR result =
        parts_->window.runModal(instance_, IDD_MAIN_WINDOW, [this](HWND window) { onMainWindowCreated(window); });
    // Its COM objects go before the apartment does.
    parts_->accPropNames.release();
    parts_->taskbarButton.release();
    return result;
}

void MainWindow::shutDown() { parts_.reset(); }

HWND MainWindow::windowHandle() const { return parts_ ? parts_->window.handle() : nullptr; }

void MainWindow::onMainWindowCreated(HWND window) {
    // Loaded at the standard icon size; the caption scales it down.
    if (HICON icon = LoadIconA(instance_, MAKEINTRESOURCEA(IDI_PLOVEX)))
        SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    bindControls(window);
    parts_->shopLink.initShopLink();
    parts_->jobTips.create(window, parts_->progressBar.handle(), parts_->fileListBox.handle());
    wireEvents();
    nameControls();
    parts_->taskbarButton.takeWindow(window);
    TaskbarButton::acceptButtonCreated(window);
    parts_->window.onRegisteredMessage(TaskbarButton::buttonCreatedMessage(),
                                       [this] { parts_->taskbarButton.onButtonCreated(parts_->window.handle()); });
    centreWindow();
}

// What a screen reader reads for the controls that have no label before
// them. A name that is not taken leaves the control as it was: the window
// works the same without them.
void MainWindow::nameControls() {
    AccessibleNames& names = *services_.names;
    names.nameControl(parts_->fileListBox.handle(), windowText(IDS_FILE_LIST_NAME), AccessibleNames::Role::OfItsKind);
    names.nameControl(parts_->progressBar.handle(), windowText(IDS_PROGRESS_NAME), AccessibleNames::Role::OfItsKind);
    names.nameControl(parts_->shopLink.handle(), windowText(IDS_SHOP_LINK_NAME), AccessibleNames::Role::Link);
}

void MainWindow::bindControls(HWND window) {
    bindToItem(parts_->deleteSelectedButton, window, IDC_DELETE_SELECTED);
    bindToItem(parts_->deleteAllButton, window, IDC_DELETE_ALL);
    bindToItem(parts_->startPackingButton, window, IDC_START_PACKING);
    bindToItem(parts_->fileListBox, window, IDC_FILE_LIST);
    bindToItem(parts_->progressBar, window, IDC_PROGRESS);
    bindToItem(parts_->shopLink, window, IDC_SHOP_LINK);
}

void MainWindow::wireEvents() {
    parts_->fileListBox.acceptDroppedFiles(true);
    parts_->fileListBox.onFilesDropped = [this](std::vector<std::string> paths) {
        parts_->fileList.addPaths(std::move(paths));
    };
    parts_->fileList.setPause([this] { parts_->rowsPacer.step(); });
    parts_->window.onPostedMessage(kFilesPastedMessage, [this](WPARAM, LPARAM paths) {
        if (auto pasted = takePostedPaths(paths)) parts_->fileList.addPaths(std::move(*pasted));
    });
    parts_->fileListBox.onPointedRow = [this](int row) { parts_->jobTips.pointAtRow(row); };
    parts_->window.onCancel = [this] { stop_.request(); };
    // A job asks the session to wait; ended all the same, it is stopped.
    parts_->window.mayEndSession = [this] { return !parts_->jobView.jobRunning(); };
    parts_->window.onSessionEnd = [this] { endJobForSessionEnd(); };
    parts_->deleteSelectedButton.onClicked = [this] { deleteSelectedRow(); };
    parts_->deleteAllButton.onClicked = [this] { deleteAllRows(); };
    parts_->startPackingButton.onClicked = [this] { startPacking(); };
    parts_->shopLink.onMouseEnter = [this] { parts_->shopLink.onShopLinkEnter(); };
    parts_->shopLink.onMouseLeave = [this] { parts_->shopLink.onShopLinkLeave(); };
    parts_->shopLink.onLeftButtonUp = [this](int, int, int) { parts_->shopLink.onShopLinkClick(); };
    wireKeys();
}

// Everything the mouse does, a key does: the keys reach whichever window has
// the focus, or the window itself while none has it (a job disables the
// button that had it).
void MainWindow::wireKeys() {
    auto windowKey = [this](int key, int flags) { onWindowKey(key, flags); };
    // With no focus the dialog manager does not make Escape a cancel.
    parts_->window.onKeyDown = [this](int key, int flags) {
        if (key == VK_ESCAPE && flags == 0)
            stop_.request();
        else
            onWindowKey(key, flags);
    };
    parts_->deleteSelectedButton.onKeyDown = windowKey;
    parts_->deleteAllButton.onKeyDown = windowKey;
    parts_->startPackingButton.onKeyDown = windowKey;
    parts_->fileListBox.onKeyDown = [this](int key, int flags) {
        if (key == VK_DELETE && flags == 0)
            deleteSelectedRow();
        else
            onWindowKey(key, flags);
    };
    parts_->shopLink.onKeyDown = [this](int key, int flags) {
        if (!parts_->shopLink.onShopLinkKey(key, flags)) onWindowKey(key, flags);
    };
}

void MainWindow::onWindowKey(int virtualKey, int keyFlags) {
    if (isPasteKey(virtualKey, keyFlags)) pasteFiles();
}

// The same as a drop of the same paths, during a job too, once the
// clipboard has been read.
void MainWindow::pasteFiles() { readClipboardFilesFor(parts_->window.handle(), kFilesPastedMessage); }

// Only while the button can be clicked: not during a job.
void MainWindow::deleteSelectedRow() {
    if (!parts_->deleteSelectedButton.enabled()) return;
    const int row = parts_->fileList.deleteSelected();
    if (row >= 0) afterRowsDeleted(parts_->jobTips.forgetRow(row));
}

void MainWindow::deleteAllRows() {
    parts_->fileList.deleteAll();
    afterRowsDeleted(parts_->jobTips.forgetRows());
}

void MainWindow::afterRowsDeleted(bool nothingLeft) {
    if (nothingLeft) parts_->shownJob.clearFailedMark();
}

// As Escape stops it, and what it leaves undone at once, before the
// process can be ended: the copy beside the destination first (let go and
// deleted), then the file it recorded there, the tool and the work folder.
// The job, when its step returns, ends as a stopped one.
void MainWindow::endJobForSessionEnd() {
    if (!parts_->jobView.jobRunning()) return;
    stop_.request();
    services_.files->abandonCopy();
    cleanUpEndedJob(*services_.files, *services_.processes);
}

void MainWindow::centreWindow() {
    HWND window = parts_->window.handle();
    RECT outer;
    if (!GetWindowRect(window, &outer)) return;
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    // The whole primary screen, taskbar included.
    int left = centredCoordinate(GetSystemMetrics(SM_CXSCREEN), width);
    int top = centredCoordinate(GetSystemMetrics(SM_CYSCREEN), height);
    MoveWindow(window, left, top, width, height, TRUE);
}

void MainWindow::startPacking() {
    PackJob(parts_->fileList, *services_.saveDialog, parts_->shownJob, *services_.files, *services_.processes,
            *services_.payload, stop_)
        .run();
}
