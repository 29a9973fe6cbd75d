#include "com_apartment.h"

#include <windows.h>
#include <objbase.h>

ComApartment::ComApartment() {
    // As the shell's documentation of ShellExecuteEx asks: some of its
    // extensions need a single-threaded apartment, and OLE 1's DDE is of
    // no use here.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // S_FALSE: entered before on this thread, which counts once more.
    entered_ = result == S_OK || result == S_FALSE;
}

ComApartment::~ComApartment() {
    if (entered_) CoUninitialize();
}
