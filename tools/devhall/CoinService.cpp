// The development hall's coin server: the coin account, the bag and a small mall.
#include "CoinService.h"

#include "DevRecords.h"
#include "LobbyService.h"
#include "common/protocol/CoinMsgId.h"

#include <algorithm>

namespace devhall {

namespace {

using hallsim::BodyReader;
using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::SimLink;

constexpr int kAccount = CoinMsgId::Account, kBag = CoinMsgId::Bag, kShop = CoinMsgId::ShopListRequest,
              kShopBatch = CoinMsgId::ShopList, kBuy = CoinMsgId::BuyProp, kUse = CoinMsgId::UseProp,
              kBagItem = CoinMsgId::BagProp;
constexpr size_t kBatchItems = 10;

// In C++20 a u8 literal is made of char8_t and does not convert to const char*. The bytes stay
// UTF-8; text for the client still has to go through Gbk.
const char* U8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

}  // namespace

CoinService::CoinService(const DevDeployment& deployment, AccountBook& accounts)
    : m_role(hallsim::HallKind::Coin, deployment.keys), m_accounts(accounts)
{
    hallsim::HallSim& hall = m_role.Hall();
    // The handlers are set in the constructor, before Start can open the port, so no frame arrives
    // without its handler. They hold a pointer to this service, which must therefore outlive the
    // links.
    hall.SetHandler(kAccount, [this](SimLink& link, const Frame& frame) { OnAccount(link, frame); });
    hall.SetHandler(kBag, [this](SimLink& link, const Frame& frame) { OnBag(link, frame); });
    hall.SetHandler(kShop, [this](SimLink& link, const Frame& frame) { OnShop(link, frame); });
    hall.SetHandler(kBuy, [this](SimLink& link, const Frame& frame) { OnBuy(link, frame); });
    hall.SetHandler(kUse, [this](SimLink& link, const Frame& frame) { OnUse(link, frame); });
}

void CoinService::OnAccount(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t numberid = in.I32();
    const int32_t areaid = in.I32();
    const std::string digest = in.Text();
    if (!in.Ok())
        return;
    const std::optional<Account> account = m_accounts.FindById(numberid);
    if (!account || !AccountBook::Unseals(*account, digest)) {
        SendResult(link, kAccount, kWrongPassword);
        return;
    }
    // The digest just checked is handed on to the body builder, as the answer is made from it as
    // well as from the account.
    SendBody(link, kAccount, CoinAccountBody(areaid, *account, digest));
}

void CoinService::OnBag(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    const int32_t numberid = in.I32();
    if (!in.Ok())
        return;
    const std::vector<BagItem> bag = m_accounts.Bag(numberid);
    BodyWriter out;
    // The count comes ahead of the items; an empty bag is answered with a count of 0.
    out.I32(areaid).I32(numberid).I32(static_cast<int32_t>(bag.size()));
    for (const BagItem& item : bag)
        WriteBagProp(out, areaid, numberid, item);
    SendBody(link, kBag, out.Data());
}

void CoinService::OnShop(SimLink& link, const Frame& frame)
{
    // The area number takes four bytes, and it is the one field read from this request.
    if (frame.body.size() < 4)
        return;
    const int32_t areaid = BodyReader(frame.body).I32();
    const size_t total = MallItems().size();
    // Rounds up, so a last, partly filled batch is counted: 23 items give (23 + 9) / 10 = 3
    // batches. An empty mall gives 0, and nothing is sent.
    const int32_t batches = static_cast<int32_t>((total + kBatchItems - 1) / kBatchItems);
    for (int32_t batch = 1; batch <= batches; ++batch) {
        // Batches are numbered from 1, items from 0. With 23 items, batch 3 starts at item 20 and
        // min(10, 3) cuts it to the 3 that are left.
        const size_t first = static_cast<size_t>(batch - 1) * kBatchItems;
        SendBody(link, kShopBatch, ShopBatchBody(areaid, batch, batches, first, std::min(kBatchItems, total - first)));
    }
}

void CoinService::OnBuy(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    const int32_t numberid = in.I32();
    const std::string digest = in.Text();
    const std::string payDigest = in.Text();
    const int32_t itemid = in.I32();
    // An amount of 0 or less is taken as 1, and the results below report this corrected amount.
    const int32_t amount = std::max<int32_t>(1, in.I32());
    if (!in.Ok())
        return;
    std::optional<Account> account = m_accounts.FindById(numberid);
    // May be null for an unknown id. That is tested only after the passwords, so a wrong password
    // is reported first.
    const MallItem* item = FindMallItem(itemid);
    // The login digest and the payment digest are both checked against the account's one seal; the
    // bank password is not used here.
    if (!account || !AccountBook::Unseals(*account, digest) || !AccountBook::Unseals(*account, payDigest)) {
        SendResult(link, kBuy, kWrongPassword, itemid, amount);
        return;
    }
    if (!item || amount > 99) {
        SendResult(link, kBuy, kNoSuchItem, itemid, amount);
        return;
    }
    // Multiplied in 64 bits, so a high price times up to 99 pieces cannot overflow and pass as
    // affordable.
    if (static_cast<int64_t>(item->price) * amount > account->coin3) {
        SendResult(link, kBuy, kNotEnoughBeans, itemid, amount);
        return;
    }
    // The test above has shown that coin3 covers this product.
    account->coin3 -= item->price * amount;
    m_accounts.Update(*account);
    BagItem held;
    // Fills held with the bag's entry for the item, which is then sent so the client can update
    // that one prop without asking for the whole bag.
    m_accounts.AddToBag(numberid, itemid, amount, &held);
    // The account and the bag item go ahead of the result, so both are current when the purchase
    // is reported as done.
    SendBody(link, kAccount, CoinAccountBody(areaid, *account, digest));
    BodyWriter bagItem;
    bagItem.I32(areaid).I32(numberid);
    WriteBagProp(bagItem, areaid, numberid, held);
    SendBody(link, kBagItem, bagItem.Data());
    SendResult(link, kBuy, 0, itemid, amount);
}

// A prop of the bag is used up: the clean-score card clears the lost rounds, a coin gives its
// beans; the result says what it did (its text shown by the mall).
void CoinService::OnUse(SimLink& link, const Frame& frame)
{
    // The values read without being stored are not used, but skipping one would shift every field
    // behind it.
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    const int32_t numberid = in.I32();
    in.I32();
    in.I32();
    const std::string digest = in.Text();
    in.Text();
    const int32_t propid = in.I32();
    if (!in.Ok())
        return;
    std::optional<Account> account = m_accounts.FindById(numberid);
    BagItem held;
    if (!account || !AccountBook::Unseals(*account, digest)) {
        SendResult(link, kUse, kWrongPassword, propid);
        return;
    }
    // Adding -1 takes one piece out and fails when there is none. It runs before the effect is
    // applied, so a prop that is not held gives nothing.
    if (!m_accounts.AddToBag(numberid, propid, -1, &held)) {
        SendBody(link, CoinMsgId::Result,
                 hallsim::ResultBody(kUse, kNoSuchItem, propid, 0, 0, 0, 0,
                                     Gbk(U8(u8"您的背包里没有这个道具，请先到商城购买。"))));
        return;
    }
    const MallItem* item = FindMallItem(propid);
    std::string done;
    // The clean-score card is known by its id, every other prop by the beans its mall entry gives.
    // A prop with neither effect is still used up, and the result reports success with an empty
    // text.
    if (propid == kCleanScoreCard) {
        account->losses = 0;
        done = U8(u8"您输掉的局数已清零。");
    } else if (item && item->beans > 0) {
        account->coin3 += item->beans;
        done = U8(u8"您得到") + std::to_string(item->beans) + U8(u8"欢乐豆。");
    }
    m_accounts.Update(*account);
    SendBody(link, kAccount, CoinAccountBody(areaid, *account, digest));
    BodyWriter bagItem;
    bagItem.I32(areaid).I32(numberid);
    // held is the entry as AddToBag left it, with the used piece already gone.
    WriteBagProp(bagItem, areaid, numberid, held);
    SendBody(link, kBagItem, bagItem.Data());
    SendBody(link, CoinMsgId::Result, hallsim::ResultBody(kUse, 0, propid, 0, 0, 0, 0, Gbk(done)));
}

}  // namespace devhall
