// Object model: components with owners, streams and the filer through which
// components store extra byte blocks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// ---- streams ---------------------------------------------------------------

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t GetPosition() { return Seek(0, soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, soBeginning); }
    virtual int64_t GetSize();
    virtual void SetSize(int64_t newSize) = 0;

    // Raise EReadError / EWriteError when fewer bytes move than asked.
    void ReadBuffer(void* buffer, int32_t count);
    void WriteBuffer(const void* buffer, int32_t count);
    // Copies count bytes (all from the start when count is 0) of source.
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
public:
    ~TMemoryStream() override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return FSize; }
    void SetSize(int64_t newSize) override;

    void Clear();
    void* Memory() const { return FMemory; }
    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s);
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);

private:
    void Reserve(int64_t capacity);
    char* FMemory = nullptr;
    int64_t FSize = 0;
    int64_t FPosition = 0;
    int64_t FCapacity = 0;
};

// ---- string list -------------------------------------------------------------

// An ordered list of strings; whoever shows them hears of every change
// through OnChange. Indexes out of range raise EListError.
class TStrings : public TObject {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& Strings(int index) const;
    void SetStrings(int index, const std::string& s);
    int Add(const std::string& s);  // the new item's index
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear();
    int IndexOf(const std::string& s) const;  // exact bytes; -1 when absent
    void Assign(const TStrings& source);
    const std::vector<std::string>& GetList() const { return FItems; }
    void SetList(const std::vector<std::string>& items);

    TNotifyEvent OnChange;

private:
    void CheckIndex(int index, int limit) const;
    void Changed();
    std::vector<std::string> FItems;
};

// ---- filer -----------------------------------------------------------------

// What a component hands the filer for one byte-block property: how to read
// it back, how to write it, and whether there is anything to write.
using TStreamProc = std::function<void(TStream& stream)>;

class TFiler : public TObject {
public:
    virtual void DefineBinaryProperty(const std::string& name, TStreamProc readData,
                                      TStreamProc writeData, bool hasData) = 0;
};

// ---- components --------------------------------------------------------------

enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
};
using TComponentState = unsigned;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* GetOwner() const { return FOwner; }
    const std::string& GetName() const { return FName; }
    virtual void SetName(const std::string& name);

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }
    TComponent* FindComponent(const std::string& name) const;

    TComponentState ComponentState() const { return FComponentState; }
    bool InState(TComponentStateFlag f) const { return (FComponentState & f) != 0; }
    void SetDesigning(bool value, bool inclOwned = true);
    void SetLoading(bool value) { value ? Include(csLoading) : Exclude(csLoading); }

    // Marks this component and, recursively, everything it owns as being
    // destroyed; called as soon as destruction begins.
    void Destroying();

    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);

    // Extra data beside the published properties.
    virtual void DefineProperties(TFiler* filer);
    // After every component of a form exists and has its properties.
    virtual void Loaded();

protected:
    void Include(TComponentStateFlag f) { FComponentState |= f; }
    void Exclude(TComponentStateFlag f) { FComponentState &= ~static_cast<unsigned>(f); }

private:
    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponents;
    TComponentState FComponentState = 0;
};

// Starts destruction the way owners do it: the whole owned tree counts as
// being destroyed before any destructor body runs.
void FreeComponent(TComponent* c);
