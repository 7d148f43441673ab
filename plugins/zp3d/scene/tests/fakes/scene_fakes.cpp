#include <zp3d/scene/tests/fakes/scene_fakes.h>

namespace Zp3d {
namespace Fakes {

namespace {

CObjectAxisContainer* makeAxes(Scene*, CJournal*) { return new FakeAxes; }
CObjectLegend* makeLegend(int kind, Scene*, int position, CJournal*) { return new FakeLegend(kind, position); }
CObjectTitle* makeTitle(Scene*, CJournal*) { return new FakeTitle; }
CObjectMarkerContainer* makeMarkers(Scene*, CJournal*) { return new FakeMarkers; }
CObjectRulerContainer* makeRulers(Scene*, CJournal*) { return new FakeRulers; }

template <class T>
void copyFlags(T& to, const T& from)
{
    to.mName = from.mName;
    // Written straight to the member: a container's setHidden would also overwrite the flag of
    // each child.
    to.mHidden = from.mHidden;
    to.mSelected = from.mSelected;
    to.mExpanded = from.mExpanded;
    to.mShownInBrowser = from.mShownInBrowser;
}

// Appends to the target, so the target must start without children. A child is rebuilt from its
// type, hidden flag and selection.
template <class T>
void copyChildren(T& to, const T& from)
{
    for (const CObject* child : from.mChildren) {
        to.add(child->type());
        to.mChildren.back()->setHidden(child->isHidden());
        to.mChildren.back()->setSelected(child->isSelected());
    }
}

} // namespace

FakeAxes::FakeAxes()
{
    mShownInBrowser = false; // not fitted yet
    for (int i = 0; i < 3; ++i)
        add(ObjectAxis);
}

void FakeAxes::fit(const BoundingBox& box)
{
    log().push_back("axes.fit");
    mBox = box;
    mShownInBrowser = true;
}

CObjectAxisContainer* FakeAxes::clone(Scene*, CJournal*) const
{
    auto* copy = new FakeAxes;
    copyFlags(*copy, *this);
    copy->mBox = mBox;
    // The constructor has already made three axes, so flags are copied by index; copyChildren
    // would append three more and leave six.
    for (size_t i = 0; i < mChildren.size(); ++i)
        copy->mChildren[i]->setHidden(mChildren[i]->isHidden());
    return copy;
}

bool FakeLegend::resetDefaults()
{
    // Dropping a selection does not count as a change; just a hidden legend returns true.
    const bool changed = mHidden;
    mHidden = false;
    mSelected = false;
    return changed;
}

CObjectLegend* FakeLegend::clone(Scene*, CJournal*) const
{
    auto* copy = new FakeLegend(mKind, mPosition);
    copyFlags(*copy, *this);
    return copy;
}

bool FakeTitle::resetDefaults()
{
    const bool changed = mHidden;
    mHidden = false;
    mSelected = false;
    return changed;
}

CObjectTitle* FakeTitle::clone(Scene*, CJournal*) const
{
    auto* copy = new FakeTitle;
    copyFlags(*copy, *this);
    copy->defaultTitle = defaultTitle;
    copy->defaultSubtitle = defaultSubtitle;
    copy->cmdTitle = cmdTitle;
    copy->cmdSubtitle = cmdSubtitle;
    return copy;
}

CObjectMarkerContainer* FakeMarkers::clone(Scene*, CJournal*) const
{
    auto* copy = new FakeMarkers;
    copyFlags(*copy, *this);
    copyChildren(*copy, *this);
    return copy;
}

CObjectRulerContainer* FakeRulers::clone(Scene*, CJournal*) const
{
    auto* copy = new FakeRulers;
    copyFlags(*copy, *this);
    copyChildren(*copy, *this);
    copy->mBox = mBox;
    return copy;
}

ScopedFakeOverlays::ScopedFakeOverlays()
{
    OverlayFactories f;
    f.axes = makeAxes;
    f.legend = makeLegend;
    f.title = makeTitle;
    f.markers = makeMarkers;
    f.rulers = makeRulers;
    // Scopes may nest, but must end in reverse order, or an older set would replace a newer one.
    mPrevious = setOverlayFactories(f);
}

ScopedFakeOverlays::~ScopedFakeOverlays() { setOverlayFactories(mPrevious); }

} // namespace Fakes
} // namespace Zp3d
