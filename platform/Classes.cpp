/*
 * Stream helpers, a growable memory stream, the string list and component ownership. TStream's
 * checked buffer calls and CopyFrom rest on the Read, Write and Seek that a subclass supplies.
 * TMemoryStream keeps size, position and capacity, and grows its block in 8192-byte steps.
 * TStrings calls OnChange after each change that gets past its index check. A component joins its
 * owner's list when it is made, deletes what it owns when it dies, and then leaves its owner's
 * list.
 */
#include "Classes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "SysUtils.h"

int64_t TStream::GetSize()
{
    // Seeks to the end to measure, then goes back, so the caller's position is unchanged.
    int64_t pos = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int32_t count)
{
    if (count != 0 && Read(buffer, count) != count) throw EReadError("ストリームの読み込みエラー");
}

void TStream::WriteBuffer(const void* buffer, int32_t count)
{
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("ストリームの書き込みエラー");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    // A count of 0 means the whole source, so the source is rewound first; a short read raises
    // EReadError through ReadBuffer.
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    int64_t done = 0;
    char buf[8192];
    while (done < count) {
        // Copies in chunks of at most 8192 bytes: a count of 20000 goes as 8192, 8192 and 3616.
        int32_t n = static_cast<int32_t>(std::min<int64_t>(sizeof buf, count - done));
        source.ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        done += n;
    }
    return done;
}

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

void TMemoryStream::Reserve(int64_t capacity)
{
    if (capacity <= FCapacity) return;
    // Grows by at least half again, then rounds up to a multiple of 8192. From capacity 8192, a
    // request for 8200 gives max(8200, 12288) = 12288, rounded to 16384.
    int64_t cap = std::max<int64_t>(capacity, FCapacity + FCapacity / 2);
    cap = (cap + 8191) & ~int64_t(8191);
    void* p = std::realloc(FMemory, static_cast<size_t>(cap));
    // On failure realloc leaves the old block in place, so FMemory is still valid when the
    // exception leaves.
    if (!p) throw EStreamError("メモリが足りません");
    FMemory = static_cast<char*>(p);
    FCapacity = cap;
}

int32_t TMemoryStream::Read(void* buffer, int32_t count)
{
    // At or past the end a read returns 0 instead of raising.
    if (count <= 0 || FPosition >= FSize) return 0;
    int64_t n = std::min<int64_t>(count, FSize - FPosition);
    std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return static_cast<int32_t>(n);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count)
{
    if (count <= 0) return 0;
    int64_t end = FPosition + count;
    if (end > FSize) {
        Reserve(end);
        // A write after a seek past the end fills the gap with zeros: with size 4, position 10 and
        // 2 bytes, bytes 4 to 9 become 0 and the size becomes 12.
        if (FPosition > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
        FSize = end;
    }
    std::memcpy(FMemory + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = FSize + offset; break;
    }
    // Only a negative position is clamped; a position past the end stays and is honoured by the
    // next Write.
    if (FPosition < 0) FPosition = 0;
    return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize)
{
    if (newSize < 0) newSize = 0;
    Reserve(newSize);
    // New bytes from growing read as zeros; shrinking pulls the position back to the new end.
    if (newSize > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(newSize - FSize));
    FSize = newSize;
    if (FPosition > FSize) FPosition = FSize;
}

void TMemoryStream::Clear()
{
    std::free(FMemory);
    FMemory = nullptr;
    FSize = FPosition = FCapacity = 0;
}

void TMemoryStream::LoadFromStream(TStream& s)
{
    s.SetPosition(0);
    int64_t n = s.GetSize();
    SetSize(n);
    if (n) s.ReadBuffer(FMemory, static_cast<int32_t>(n));
    FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& s)
{
    if (FSize) s.WriteBuffer(FMemory, static_cast<int32_t>(FSize));
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    // Closed on every path: Write raises when the memory runs out.
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!f) throw EStreamError(Format("ファイル %s を開けません", fileName.c_str()));
    // The old contents are cleared only once the file has opened, so a failed open leaves them as
    // they were.
    Clear();
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) Write(buf, static_cast<int32_t>(n));
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName)
{
    FILE* f = std::fopen(fileName.c_str(), "wb");
    if (!f) throw EStreamError(Format("ファイル %s を作成できません", fileName.c_str()));
    bool ok = FSize == 0 || std::fwrite(FMemory, 1, static_cast<size_t>(FSize), f) == static_cast<size_t>(FSize);
    // The file is closed even after a short write, and a failed close also counts as a write
    // error.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw EWriteError(Format("ファイル %s に書き込めません", fileName.c_str()));
}

// ---- string list -------------------------------------------------------------------

void TStrings::CheckIndex(int index, int limit) const
{
    // limit is the highest index allowed; Insert passes Count() so that inserting at the end is
    // accepted.
    if (index < 0 || index > limit) throw EListError(Format("リストのインデックスが範囲外です (%d)", index));
}

void TStrings::Changed()
{
    if (OnChange) OnChange(this);
}

const std::string& TStrings::Strings(int index) const
{
    CheckIndex(index, Count() - 1);
    return FItems[static_cast<size_t>(index)];
}

void TStrings::SetStrings(int index, const std::string& s)
{
    CheckIndex(index, Count() - 1);
    FItems[static_cast<size_t>(index)] = s;
    Changed();
}

int TStrings::Add(const std::string& s)
{
    FItems.push_back(s);
    Changed();
    return Count() - 1;
}

void TStrings::Insert(int index, const std::string& s)
{
    CheckIndex(index, Count());
    FItems.insert(FItems.begin() + index, s);
    Changed();
}

void TStrings::Delete(int index)
{
    CheckIndex(index, Count() - 1);
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TStrings::Clear()
{
    // Clearing an empty list does not call OnChange.
    if (FItems.empty()) return;
    FItems.clear();
    Changed();
}

int TStrings::IndexOf(const std::string& s) const
{
    auto it = std::find(FItems.begin(), FItems.end(), s);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TStrings::Assign(const TStrings& source) { SetList(source.FItems); }

void TStrings::SetList(const std::vector<std::string>& items)
{
    FItems = items;
    Changed();
}

// ---- components ----------------------------------------------------------------

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // The whole owned tree is marked before any owned component is deleted.
    Destroying();
    // Owned components go last-created first, each leaving the list itself.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        delete c;  // its destructor removes it from FComponents
    }
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) { FName = name; }

TComponent* TComponent::FindComponent(const std::string& name) const
{
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents) {
        const std::string& n = c->GetName();
        // Only the ASCII letters a to z are folded to upper case; any other byte must match
        // exactly, so a name with multibyte characters matches byte for byte.
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                auto up = [](unsigned char ch) { return (ch >= 'a' && ch <= 'z') ? ch - 32 : ch; };
                return up(static_cast<unsigned char>(a)) == up(static_cast<unsigned char>(b));
            }))
            return c;
    }
    return nullptr;
}

void TComponent::SetDesigning(bool value, bool inclOwned)
{
    value ? Include(csDesigning) : Exclude(csDesigning);
    if (inclOwned)
        for (TComponent* c : FComponents) c->SetDesigning(value, true);
}

void TComponent::Destroying()
{
    // The flag stops a second walk of the tree when FreeComponent has already marked it and the
    // destructor calls this again.
    if (InState(csDestroying)) return;
    Include(csDestroying);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::InsertComponent(TComponent* c)
{
    // Moving a component to a new owner first takes it off the old owner's list, so it is never
    // listed twice.
    if (c->FOwner) c->FOwner->RemoveComponent(c);
    FComponents.push_back(c);
    c->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* c)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), c);
    if (it != FComponents.end()) FComponents.erase(it);
    c->FOwner = nullptr;
}

void TComponent::DefineProperties(TFiler*) {}

// Clears only csLoading; overrides add their own work after every component of the form has its
// properties.
void TComponent::Loaded() { Exclude(csLoading); }

void FreeComponent(TComponent* c)
{
    if (!c) return;
    c->Destroying();
    delete c;
}
