#include "main_window.h"

#include "../packing/pack_job.h"
#include "../resources/resource_ids.h"
#include "../services/win32/open_url.h"
#include "window_geometry.h"

namespace {

void openInBrowser(const std::string& address) { OpenURL(address); }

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
    // Closing the window ends a job's wait for another instance: that
    // instance's job may take hours. So does a request to stop.
    processOperations_ = std::make_unique<Win32ProcessOperations>(
        [this] { return (window_ && window_->closeRequested()) || stop_.requested(); });
    if (!services_.saveDialog) services_.saveDialog = destinationDialog_.get();
    if (!services_.files) services_.files = fileOperations_.get();
    if (!services_.processes) services_.processes = processOperations_.get();
    if (!services_.payload) services_.payload = &kToolPayload;
}

MainWindow::~MainWindow() { shutDown(); }

void MainWindow::takeModuleInstance() { instance_ = GetModuleHandleA(nullptr); }

INT_PTR MainWindow::runMainWindow() {
    if (!window_) return -1;
    return window_->runModal(instance_, IDD_MAIN_WINDOW, [this](HWND window) { onMainWindowCreated(window); });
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
    jobTips_.reset();
    jobView_.reset();
    fileOperations_.reset();
    processOperations_.reset();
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
    centreWindow();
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
    fileListBox_->onFilesDropped = [this](const std::string& paths) { fileList_->onFilesDropped(paths); };
    fileListBox_->onPointedRow = [this](int row) { jobTips_->pointAtRow(row); };
    window_->onCancel = [this] { stop_.request(); };
    deleteSelectedButton_->onClicked = [this] { fileList_->deleteSelected(); };
    deleteAllButton_->onClicked = [this] { fileList_->deleteAll(); };
    startPackingButton_->onClicked = [this] { startPacking(); };
    shopLink_->onMouseEnter = [this] { shopLink_->onShopLinkEnter(); };
    shopLink_->onMouseLeave = [this] { shopLink_->onShopLinkLeave(); };
    shopLink_->onLeftButtonUp = [this](int, int, int) { shopLink_->onShopLinkClick(); };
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
    PackJob(*fileList_, *services_.saveDialog, *jobView_, *services_.files, *services_.processes, *services_.payload,
            stop_)
        .run();
}
