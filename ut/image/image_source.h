// The bytes of an image file named by a path or a module resource, held open for the span of
// one call. Every file and resource entry point goes through these two helpers: the decoded
// image may point into the bytes, so they stay open until `load` returns, and they are closed
// on every path.
#pragma once

#include <type_traits>

#include "ut/image/mapped_file.h"
#include "ut/image/resource_view.h"

// Maps the file at `path` (a narrow or a wide string) and returns `load(data, size)`, or the
// error of opening it: D3DERR_INVALIDCALL for a null path, UTERR_INVALIDDATA otherwise.
template <class Char, class Load>
HRESULT WithFileBytes(const Char* path, Load load) {
  static_assert(std::is_same_v<Char, char> || std::is_same_v<Char, WCHAR>);
  MappedFile file;
  HRESULT hr = file.Open(path, std::is_same_v<Char, WCHAR> ? TRUE : FALSE);
  if (SUCCEEDED(hr)) hr = load(file.data(), file.size());
  file.Close();
  return hr;
}

// Finds the resource `name` of `module` (a bitmap preferred to raw data of the same name) and
// returns `load(data, size)`, or UTERR_INVALIDDATA when there is no such resource.
template <class Char, class Load>
HRESULT WithResourceBytes(HMODULE module, const Char* name, Load load) {
  static_assert(std::is_same_v<Char, char> || std::is_same_v<Char, WCHAR>);
  ResourceView resource;
  HRESULT hr = resource.Open(module, name, TRUE, std::is_same_v<Char, WCHAR> ? TRUE : FALSE);
  if (SUCCEEDED(hr)) hr = load(resource.data(), resource.size());
  resource.Close();
  return hr;
}
