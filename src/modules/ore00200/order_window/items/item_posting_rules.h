#pragma once
// The chain an item row passes before it is written into cdsItemOrcaEven (its before-post), in
// this order: the product and its floor, the quantity, the discount ceiling, the product's stock
// at the delivery day, the signs of discount and surcharge, and the automatic discount (the
// client's discount parameters, else the product's own discount for the client). The first
// failing step ends the post with its message; the row stays being edited. After a post the
// order's total is shown again.
//
// The stock is checked at the delivery date the header's edits show, which is the date the
// order will be saved with.

namespace ore00200 {

struct EncomendaContext;
class ItemEntry;

class ItemPostingRules {
public:
    ItemPostingRules(EncomendaContext& context, ItemEntry& entry);
    ~ItemPostingRules();
    ItemPostingRules(const ItemPostingRules&) = delete;
    ItemPostingRules& operator=(const ItemPostingRules&) = delete;

private:
    void cdsItemOrcaEvenBeforePost();
    void cdsItemOrcaEvenAfterPost();
    void capDiscount();
    void checkStockBalance();
    void clientDiscount();
    void productDiscount();

    EncomendaContext& ctx_;
    ItemEntry& entry_;
};

}  // namespace ore00200
