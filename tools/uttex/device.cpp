/*
 * Owns one Direct3D 9 device. Create makes a hardware device with a 1 x 1 windowed back buffer and
 * no focus window, and the destructor releases it. get returns null until Create succeeds.
 */
#include "device.h"

namespace uttex {

Device::~Device() {
  if (device_) device_->Release();
}

HRESULT Device::Create() {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return E_FAIL;
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 1;
  parameters.BackBufferHeight = 1;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = TRUE;
  const HRESULT hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device_);
  d3d->Release();
  return hr;
}

}  // namespace uttex
