#pragma once
// The interface of a model tool that a tool-bar button switches (clip box, clip
// planes, measurement, layer display). Plain C++: the tools implement it below the UI.
namespace Orvanta::Common {

class IDisposable {
 public:
  virtual ~IDisposable() = default;
  virtual void Dispose() = 0;
};

class IToggleable : public IDisposable {
 public:
  virtual bool IsDisposed() const = 0;
  virtual void Toggle() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetActive(bool active) = 0;
  virtual void Synchronize() = 0;
};

}  // namespace Orvanta::Common
