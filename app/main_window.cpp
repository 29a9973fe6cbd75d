#include "main_window.h"

#include "../packing/clean_up.h"
#include "../packing/pack_job.h"
#include "../resources/resource_ids.h"
#include "../services/win32/clipboard_files.h"
#include "../services/win32/com_apartment.h"
#include "../services/win32/open_url.h"
#include "key_presses.h"
#include "window_geometry.h"

namespace {

void openInBrowser(const std::string& address) { OpenURL(address); }

// Posted by the thread that read the clipboard: lParam carries its paths.
const UINT kFilesPastedMessage = WM_APP + 1;

// What a screen reader reads for the controls that have no label before
// them: "要打包的文件", "打包进度" and "官方淘宝店", in UTF-8.
const char kFileListName[] = "\xE8\xA6\x81\xE6\x89\x93\xE5\x8C\x85\xE7\x9A\x84\xE6\x96\x87\xE4\xBB\xB6";
const char kProgressName[] = "\xE6\x89\x93\xE5\x8C\x85\xE8\xBF\x9B\xE5\xBA\xA6";
const char kShopLinkName[] = "\xE5\xAE\x98\xE6\x96\xB9\xE6\xB7\x98\xE5\xAE\x9D\xE5\xBA\x97";

}  // namespace

MainWindow::MainWindow() : MainWindow(MainWindowServices()) {}

MainWindow::MainWindow(MainWindowServices services) : services_(std::move(services)) {
    if (!services_.openAddress) services_.openAddress = openInBrowser;

    window_ = std::make_unique<DialogWindow>();
    deleteSelectedButton_ = std::make_unique<PushButton>();
    deleteAllButton_ = std::make_unique<PushButton>();
    startPackingButton_ = std::make_unique<PushButton>();
    fileListBox_ = std::make_unique<ListBox>();
    progressBar_ = std::make_unique<ProgressBar>();
    shopLink_ = std::make_unique<ShopLink>(services_.openAddress);
    fileList_ = std::make_unique<FileList>(*fileListBox_);
    destinationDialog_ = std::make_unique<DestinationDialog>();
    jobTips_ = std::make_unique<JobTips>();

    jobView_ = std::make_unique<ControlJobView>(*deleteSelectedButton_, *deleteAllButton_,
                                                *startPackingButton_, *progressBar_, *fileListBox_, *jobTips_);
    fileOperations_ = std::make_unique<Win32FileOperations>();
    accPropNames_ = std::make_unique<AccPropNames>();
    taskbarButton_ = std::make_unique<TaskbarButton>();
    // Closing the window ends a job's wait for another instance: that
    // instance's job may take hours. So does a request to stop.
    processOperations_ = std::make_unique<Win32ProcessOperations>(
        [this] { return (window_ && window_->closeRequested()) || stop_.requested(); });
    if (!services_.saveDialog) services_.saveDialog = destinationDialog_.get();
    if (!services_.files) services_.files = fileOperations_.get();
    if (!services_.processes) services_.processes = processOperations_.get();
    if (!services_.payload) services_.payload = &kToolPayload;
    if (!services_.names) services_.names = accPropNames_.get();
    if (!services_.taskbar) services_.taskbar = taskbarButton_.get();
    shownJob_ = std::make_unique<TaskbarJobView>(*jobView_, *services_.taskbar);
    rowsPacer_ = std::make_unique<EventPacer>(*services_.processes);
}

MainWindow::~MainWindow() { shutDown(); }

void MainWindow::takeModuleInstance() { instance_ = GetModuleHandleA(nullptr); }

INT_PTR MainWindow::runMainWindow() {
    if (!window_) return -1;
    ComApartment apartment;
    const INT_PTR result =
        window_->runModal(instance_, IDD_MAIN_WINDOW, [this](HWND window) { onMainWindowCreated(window); });
    // Its COM objects go before the apartment does.
    accPropNames_->release();
    taskbarButton_->release();
    return result;
}

void MainWindow::shutDown() {
    window_.reset();
    deleteSelectedButton_.reset();
    deleteAllButton_.reset();
    startPackingButton_.reset();
    fileListBox_.reset();
    progressBar_.reset();
    shopLink_.reset();
    fileList_.reset();
    destinationDialog_.reset();
    shownJob_.reset();
    rowsPacer_.reset();
    jobTips_.reset();
    jobView_.reset();
    fileOperations_.reset();
    processOperations_.reset();
    accPropNames_.reset();
    taskbarButton_.reset();
}

HWND MainWindow::windowHandle() const { return window_ ? window_->handle() : nullptr; }

void MainWindow::onMainWindowCreated(HWND window) {
    // Loaded at the standard icon size; the caption scales it down.
    if (HICON icon = LoadIconA(instance_, MAKEINTRESOURCEA(IDI_PLOVEX)))
        SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    bindControls(window);
    shopLink_->initShopLink();
    jobTips_->create(window, progressBar_->handle(), fileListBox_->handle());
    wireEvents();
    nameControls();
    taskbarButton_->takeWindow(window);
    TaskbarButton::acceptButtonCreated(window);
    window_->onRegisteredMessage(TaskbarButton::buttonCreatedMessage(),
                                 [this] { taskbarButton_->onButtonCreated(window_->handle()); });
    centreWindow();
}

// A name that is not taken leaves the control as it was: the window works
// the same without them.
void MainWindow::nameControls() {
    AccessibleNames& names = *services_.names;
    names.nameControl(fileListBox_->handle(), kFileListName, AccessibleNames::Role::OfItsKind);
    names.nameControl(progressBar_->handle(), kProgressName, AccessibleNames::Role::OfItsKind);
    names.nameControl(shopLink_->handle(), kShopLinkName, AccessibleNames::Role::Link);
}

void MainWindow::bindControls(HWND window) {
    bindToItem(*deleteSelectedButton_, window, IDC_DELETE_SELECTED);
    bindToItem(*deleteAllButton_, window, IDC_DELETE_ALL);
    bindToItem(*startPackingButton_, window, IDC_START_PACKING);
    bindToItem(*fileListBox_, window, IDC_FILE_LIST);
    bindToItem(*progressBar_, window, IDC_PROGRESS);
    bindToItem(*shopLink_, window, IDC_SHOP_LINK);
}

void MainWindow::wireEvents() {
    fileListBox_->acceptDroppedFiles(true);
    fileListBox_->onFilesDropped = [this](std::vector<std::string> paths) { fileList_->addPaths(std::move(paths)); };
    fileList_->setPause([this] { rowsPacer_->step(); });
    window_->onPostedMessage(kFilesPastedMessage, [this](WPARAM, LPARAM paths) {
        if (auto pasted = takePostedPaths(paths)) fileList_->addPaths(std::move(*pasted));
    });
    fileListBox_->onPointedRow = [this](int row) { jobTips_->pointAtRow(row); };
    window_->onCancel = [this] { stop_.request(); };
    // A job asks the session to wait; ended all the same, it is stopped.
    window_->mayEndSession = [this] { return !jobView_->jobRunning(); };
    window_->onSessionEnd = [this] { endJobForSessionEnd(); };
    deleteSelectedButton_->onClicked = [this] { deleteSelectedRow(); };
    deleteAllButton_->onClicked = [this] { deleteAllRows(); };
    startPackingButton_->onClicked = [this] { startPacking(); };
    shopLink_->onMouseEnter = [this] { shopLink_->onShopLinkEnter(); };
    shopLink_->onMouseLeave = [this] { shopLink_->onShopLinkLeave(); };
    shopLink_->onLeftButtonUp = [this](int, int, int) { shopLink_->onShopLinkClick(); };
    wireKeys();
}

// Everything the mouse does, a key does: the keys reach whichever window has
// the focus, or the window itself while none has it (a job disables the
// button that had it).
void MainWindow::wireKeys() {
    auto windowKey = [this](int key, int flags) { onWindowKey(key, flags); };
    // With no focus the dialog manager does not make Escape a cancel.
    window_->onKeyDown = [this](int key, int flags) {
        if (key == VK_ESCAPE && flags == 0)
            stop_.request();
        else
            onWindowKey(key, flags);
    };
    deleteSelectedButton_->onKeyDown = windowKey;
    deleteAllButton_->onKeyDown = windowKey;
    startPackingButton_->onKeyDown = windowKey;
    fileListBox_->onKeyDown = [this](int key, int flags) {
        if (key == VK_DELETE && flags == 0)
            deleteSelectedRow();
        else
            onWindowKey(key, flags);
    };
    shopLink_->onKeyDown = [this](int key, int flags) {
        if (!shopLink_->onShopLinkKey(key, flags)) onWindowKey(key, flags);
    };
}

void MainWindow::onWindowKey(int virtualKey, int keyFlags) {
    if (isPasteKey(virtualKey, keyFlags)) pasteFiles();
}

// The same as a drop of the same paths, during a job too, once the
// clipboard has been read.
void MainWindow::pasteFiles() { readClipboardFilesFor(window_->handle(), kFilesPastedMessage); }

// Only while the button can be clicked: not during a job.
void MainWindow::deleteSelectedRow() {
    if (!deleteSelectedButton_->enabled()) return;
    const int row = fileList_->deleteSelected();
    if (row >= 0) afterRowsDeleted(jobTips_->forgetRow(row));
}

void MainWindow::deleteAllRows() {
    fileList_->deleteAll();
    afterRowsDeleted(jobTips_->forgetRows());
}

void MainWindow::afterRowsDeleted(bool nothingLeft) {
    if (nothingLeft) shownJob_->clearFailedMark();
}

// As Escape stops it, and what it leaves undone at once, before the
// process can be ended: the copy beside the destination first (let go and
// deleted), then the file it recorded there, the tool and the work folder.
// The job, when its step returns, ends as a stopped one.
void MainWindow::endJobForSessionEnd() {
    if (!jobView_->jobRunning()) return;
    stop_.request();
    services_.files->abandonCopy();
    cleanUpEndedJob(*services_.files, *services_.processes);
}

void MainWindow::centreWindow() {
    HWND window = window_->handle();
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
    PackJob(*fileList_, *services_.saveDialog, *shownJob_, *services_.files, *services_.processes,
            *services_.payload, stop_)
        .run();
}
